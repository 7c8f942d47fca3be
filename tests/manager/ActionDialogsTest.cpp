// The editors of the message actions, reached through IAction::Edit: each dialog shows the action's
// fields and writes them back on OK only, whole (long texts, the forward body's line breaks); its
// validators run in order with their messages; Cancel, Escape and the close box leave the action
// as it was and Edit reports false. The move dialog offers the account's mailboxes, sorted. Browse
// and Play go through the desktop; a sound that cannot play is shown and the dialog stays open. A
// new delete action asks once.
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "manager/DeleteConfirmation.h"
#include "manager/ForwardMessageDialog.h"
#include "manager/MessageActionEditors.h"
#include "manager/MoveIMAPMessageDialog.h"
#include "manager/RunProgramDialog.h"
#include "manager/SaveMessageFileDialog.h"
#include "manager/SoundDialog.h"
#include "manager/windows/CWnd.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/Dialog.h"
#include "manager/windows/QtDesktopServices.h"
#include "manager/windows/QtText.h"
#include "platform/sound/SoundPlayer.h"
#include "support/Keyboard.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"
#include "support/XmlTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace managertest;
using platform::sound::ProcessPlayer;

namespace {

// A 300-character run makes the stored paths, the program parameters and the forward body long, so
// the tests show that long texts reach the action whole.
const std::wstring kLong(300, L'x');

// What a control shows for a stored value, and what the user then enters.
struct Binding {
    // Control identifier, as FindControl looks it up in the dialog.
    int id;
    // Text the control must hold when the dialog opens for the action that `make` builds.
    std::wstring shown;
    // Text that Enter puts into the control before OK; it can differ from what is stored
    // afterwards, as with the spaces the dialogs trim.
    std::wstring typed;
};

// One action kind's dialog: a stored action, its bindings, and its fields after the typed values
// and OK.
struct DialogCase {
    // Row name for the data-driven tests, also used in the cancel tests' row names.
    const char* name;
    // Builds a fresh action on each call, so every test row starts from the same stored fields.
    std::function<std::shared_ptr<IAction>()> make;
    // Mailbox list handed to Edit; nullopt makes ContextOf pass a null context.
    std::optional<ActionEditContext> context;
    std::vector<Binding> bindings;
    // Reads the action's fields after OK, in the same order as afterOk, so the two can be compared
    // index by index.
    std::function<std::vector<std::wstring>(IAction&)> fields;
    // Expected fields after OK. For example, the save path typed with two leading spaces and one
    // trailing space is stored without them, and the forward body's "\n" breaks come back as
    // "\r\n".
    std::vector<std::wstring> afterOk;
    // Window title the dialog must have when it opens.
    QString title;
    // Help topic the desktop must receive when the dialog's Help button is clicked.
    int topic;
};

// Converts a path to the wide string that the settings structs and the controls take.
std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// Builds the five dialog cases. The sound paths point into `dir`, so the caller must keep that
// folder, with the files Folder writes, alive while the sound dialog validates them. Each test
// builds its own copy because the lambdas capture those paths.
std::vector<DialogCase> Cases(const std::filesystem::path& dir) {
    const std::wstring oldWave = Wide(dir / "old.wav");
    const std::wstring newWave = Wide(dir / "new chime.wav");
    // Expected save path after OK. The typed value wraps it in spaces, and the stored default
    // shown first holds a template variable closed by its second '?'.
    const std::wstring savePath = L"/srv/mail/" + kLong + L"/? from ?-? Serial ?.eml";
    // Parameters are stored exactly as typed, spaces and all, unlike the program path and the
    // timeout, which are trimmed.
    const std::wstring parameters = L"--subject=\"? subject ?\" " + kLong;
    // Run program shows "86400" for the stored timeout and stores "1" for " 1 ". The move case
    // stores "archive" but shows the list's "Archive", because the stored name is matched to the
    // list without regard to case.
    return {
        {"sound",
         [=] { return std::make_shared<Sound>(SoundSettings{oldWave}); },
         std::nullopt,
         {{SoundDialog::kPath, oldWave, newWave}},
         [](IAction& a) { return std::vector<std::wstring>{static_cast<Sound&>(a).Fields().path}; },
         {newWave},
         QStringLiteral("Play Sound Action"),
         140},
        {"save message",
         [] { return std::make_shared<SaveMessage>(); },
         std::nullopt,
         {{SaveMessageFileDialog::kPath, L"/var/lib/Tavrel/email/? Serial ?.eml", L"  " + savePath + L" "}},
         [](IAction& a) { return std::vector<std::wstring>{static_cast<SaveMessage&>(a).Fields().path}; },
         {savePath},
         QStringLiteral("Save Message"),
         200},
        {"run program",
         [] { return std::make_shared<RunProgram>(RunProgramSettings{L"/usr/bin/lp", L"-d office ? Serial ?", 86400}); },
         std::nullopt,
         {{RunProgramDialog::kProgram, L"/usr/bin/lp", L"  /usr/bin/env  "},
          {RunProgramDialog::kParameters, L"-d office ? Serial ?", parameters},
          {RunProgramDialog::kTimeout, L"86400", L" 1 "}},
         [](IAction& a) {
             const auto& f = static_cast<RunProgram&>(a).Fields();
             // The timeout is turned into text so that every field fits one vector of strings.
             return std::vector<std::wstring>{f.program, f.parameters, std::to_wstring(f.timeout)};
         },
         {L"/usr/bin/env", parameters, L"1"},
         QStringLiteral("Run Program"),
         210},
        {"forward",
         [] { return std::make_shared<ForwardMessage>(); },
         std::nullopt,
         {{ForwardMessageDialog::kTo, L"? from ?", L"boss@example.org"},
          {ForwardMessageDialog::kFrom, L"? to ?", L"printer@example.org"},
          {ForwardMessageDialog::kSubject, L"? subject | re ?", L"Fwd: ? subject ?"},
          {ForwardMessageDialog::kBody, L"Thank you for your message.\r\n\r\n? body | quote ?",
           L"Dear ? from ?,\n\n" + kLong + L"\n? body | quote ?"}},
         [](IAction& a) {
             const auto& f = static_cast<ForwardMessage&>(a).Fields();
             return std::vector<std::wstring>{f.to, f.from, f.subject, f.body};
         },
         {L"boss@example.org", L"printer@example.org", L"Fwd: ? subject ?",
          L"Dear ? from ?,\r\n\r\n" + kLong + L"\r\n? body | quote ?"},
         QStringLiteral("Forward Message"),
         220},
        {"move",
         [] { return std::make_shared<MoveIMAPMessage>(MoveIMAPMessageSettings{L"archive"}); },
         ActionEditContext{{L"Sent", L"INBOX", L"Archive", L"Lists/Qt"}},
         {{MoveIMAPMessageDialog::kMailbox, L"Archive", L"Lists/Qt"}},
         [](IAction& a) { return std::vector<std::wstring>{static_cast<MoveIMAPMessage&>(a).Fields().mailbox}; },
         {L"Lists/Qt"},
         QStringLiteral("Move Message"),
         230},
    };
}

// Enters `text` as a user would: typed into an edit, or chosen from a list.
void Enter(QWidget* window, int id, const std::wstring& text) {
    // Each control is found by its identifier, and its kind decides how a user would fill it.
    QWidget* control = FindControl(window, id);
    // A combo box gets the entry that matches the text, chosen from its list rather than typed.
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setCurrentIndex(FindListEntry(list, text));
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(ToQt(text));
    } else {
        SetControlText(control, text);
    }
}

// Turns the optional mailbox list into the pointer Edit takes, null when the case has none.
const ActionEditContext* ContextOf(const DialogCase& c) { return c.context ? &*c.context : nullptr; }

// Owns a temporary folder with two small WAV files: old.wav is the stored sound, and "new
// chime.wav", with its space, is the one typed or chosen.
struct Folder {
    tvtest::TempDir dir;
    Folder() {
        tvtest::WriteWave(dir.Path() / "old.wav", 8000, 1, 800);
        tvtest::WriteWave(dir.Path() / "new chime.wav", 8000, 1, 800);
    }
};

// Shared data function for the tests that take only an index: one row per case, named after it.
// The cases are built here with a throwaway folder only to count and name them.
void AddCaseRows() {
    QTest::addColumn<int>("index");
    Folder folder;
    const auto cases = Cases(folder.dir.Path());
    for (std::size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << static_cast<int>(i);
}

// Exact texts of the validators' notification strips, compared word for word by the validator
// tests.
const QString kUnc = QStringLiteral("Network paths (//server/share) aren't supported.");
const QString kSaveBlank = QStringLiteral("Enter the file to save the email to.");
const QString kProgramBlank = QStringLiteral("Select the program to run.");
const QString kTemplate = QStringLiteral("Template variable has no closing '?' character.");
const QString kTimeout = QStringLiteral("Timeout must be between 1 and 86400 seconds.");
const QString kNoSound = QStringLiteral("Use the browse button to select a sound file.");

}  // namespace

class ActionDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Registers the editors once, before any test, so that IAction::Edit finds a dialog for each
    // action kind.
    void initTestCase() { RegisterMessageActionEditors(); }

    // Stops any sound a test left playing, so that it does not carry into the next test.
    void cleanup() { ProcessPlayer().Stop(); }

    // Stored values into the controls, entered values back into the action, with the dialog's
    // title and help topic.
    void bindingsBothWays_data() { AddCaseRows(); }
    // WhenModal is armed before Edit because Edit blocks in the modal dialog until the callback
    // closes it.
    void bindingsBothWays() {
        QFETCH(int, index);
        Folder folder;
        const DialogCase c = Cases(folder.dir.Path())[static_cast<std::size_t>(index)];
        DesktopScope desktop;
        auto action = c.make();
        QString title;
        std::vector<std::wstring> shown;
        // All stored values are read before any is entered, so typing into one control cannot
        // change what another is seen to show.
        WhenModal([&](QWidget* window) {
            title = window->windowTitle();
            for (const Binding& b : c.bindings) shown.push_back(GetControlText(FindControl(window, b.id)));
            for (const Binding& b : c.bindings) Enter(window, b.id, b.typed);
            // Help is clicked before OK because OK closes the dialog. The desktop records it as
            // the call that the checks below look at.
            Find<QPushButton>(window, IDHELP)->click();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action->Edit(nullptr, ContextOf(c)));
        QCOMPARE(title, c.title);
        std::vector<std::wstring> expectedShown;
        for (const Binding& b : c.bindings) expectedShown.push_back(b.shown);
        QVERIFY(shown == expectedShown);
        const auto stored = c.fields(*action);
        for (std::size_t i = 0; i < stored.size(); ++i) QCOMPARE(Q(stored[i]), Q(c.afterOk[i]));
        // Exactly one desktop call, the help request: OK itself must not reach the desktop, with
        // no sound played and no box shown.
        QCOMPARE(desktop->calls.size(), std::size_t{1});
        QCOMPARE(desktop->calls[0].kind, std::string("help"));
        QCOMPARE(desktop->calls[0].topic, c.topic);
    }

    // One row for each case and each way of leaving, giving 5 × 3 = 15 rows with names such as
    // "sound, Escape".
    void cancelLeavesTheActionAsItWas_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("way");
        Folder folder;
        const auto cases = Cases(folder.dir.Path());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            for (const char* way : {"Cancel", "Escape", "close box"}) {
                QTest::addRow("%s, %s", cases[i].name, way) << static_cast<int>(i) << QString::fromLatin1(way);
            }
        }
    }
    void cancelLeavesTheActionAsItWas() {
        QFETCH(int, index);
        QFETCH(QString, way);
        Folder folder;
        const DialogCase c = Cases(folder.dir.Path())[static_cast<std::size_t>(index)];
        DesktopScope desktop;
        auto action = c.make();
        // The action's written form before editing is the reference that proves cancelling changed
        // nothing.
        const std::wstring before = tvtest::Written(*action);
        WhenModal([&](QWidget* window) {
            // Values are entered first, so that cancelling discards real edits rather than an
            // untouched dialog.
            for (const Binding& b : c.bindings) Enter(window, b.id, b.typed);
            if (way == QStringLiteral("Cancel")) {
                Find<QPushButton>(window, IDCANCEL)->click();
            } else if (way == QStringLiteral("Escape")) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                // Closing the window directly stands for the close box.
                window->close();
            }
        });
        // The actions page adds a new action only when its editor reports true.
        QVERIFY(!action->Edit(nullptr, ContextOf(c)));
        QCOMPARE(Q(tvtest::Written(*action)), Q(before));
        // No way of cancelling may reach the desktop, neither for help nor for boxes.
        QVERIFY(desktop->calls.empty());
    }

    // Every validator runs on OK; their messages in the order of the validators, and nothing is
    // written while one fails.
    void validatorsInOrder_data() {
        // Selects which action is built and edited.
        QTest::addColumn<QString>("kind");
        // Control identifiers, parallel to texts.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("texts");
        // Expected notices in validator order; an empty list means OK must accept.
        QTest::addColumn<QStringList>("messages");
        const auto row = [](const char* name, const char* kind, QList<int> ids, QStringList texts, QStringList messages) {
            QTest::newRow(name) << QString::fromLatin1(kind) << ids << texts << messages;
        };
        using RP = RunProgramDialog;
        // "@" stands for the test folder and is replaced in the test. A missing file and a folder
        // both give kNoSound, while the existing old.wav passes.
        row("sound: missing file", "sound", {SoundDialog::kPath}, {QStringLiteral("@/missing.wav")}, {kNoSound});
        row("sound: a folder", "sound", {SoundDialog::kPath}, {QStringLiteral("@")}, {kNoSound});
        row("sound: the file", "sound", {SoundDialog::kPath}, {QStringLiteral("@/old.wav")}, {});
        row("save: blank", "save", {SaveMessageFileDialog::kPath}, {QStringLiteral("   ")}, {kSaveBlank});
        // A path that starts with "//" is a network path and is refused.
        row("save: network path", "save", {SaveMessageFileDialog::kPath}, {QStringLiteral("//server/x/?Serial?.eml")},
            {kUnc});
        // "? Serial.eml" opens a template variable with '?' and never closes it.
        row("save: template", "save", {SaveMessageFileDialog::kPath}, {QStringLiteral("/tmp/? Serial.eml")}, {kTemplate});
        // All three run-program validators fail at once, which shows that each one runs instead of
        // stopping at the first: a blank program, an unclosed variable, and a timeout of 0, which
        // is below the range.
        row("run: all three fail", "run", {RP::kProgram, RP::kParameters, RP::kTimeout},
            {QStringLiteral(" "), QStringLiteral("-x ? subject"), QStringLiteral("0")},
            {kProgramBlank, kTemplate, kTimeout});
        row("run: //server/x", "run", {RP::kProgram}, {QStringLiteral("//server/x")}, {kUnc});
        // The backslash form of a network path is refused as well.
        row("run: backslashes", "run", {RP::kProgram}, {QStringLiteral("\\\\server\\x")}, {kUnc});
        // The timeout bounds: 1 and 86400 pass, while 86401 and a value in words fail.
        row("run: 86400 seconds", "run", {RP::kTimeout}, {QStringLiteral("86400")}, {});
        row("run: 86401 seconds", "run", {RP::kTimeout}, {QStringLiteral("86401")}, {kTimeout});
        row("run: 1 second", "run", {RP::kTimeout}, {QStringLiteral("1")}, {});
        row("run: a minute in words", "run", {RP::kTimeout}, {QStringLiteral("one minute")}, {kTimeout});
        // The forward dialog has no validator that rejects empty fields, so all four may be blank.
        row("forward: all empty", "forward",
            {ForwardMessageDialog::kTo, ForwardMessageDialog::kFrom, ForwardMessageDialog::kSubject,
             ForwardMessageDialog::kBody},
            {QString(), QString(), QString(), QString()}, {});
    }
    void validatorsInOrder() {
        QFETCH(QString, kind);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, messages);
        Folder folder;
        DesktopScope desktop;
        std::shared_ptr<IAction> action;
        // Each action starts from settings that pass validation, such as the existing old.wav or
        // /usr/bin/env with 60 seconds, so only the fields a row sets can fail.
        if (kind == QStringLiteral("sound")) action = std::make_shared<Sound>(SoundSettings{Wide(folder.dir.Path() / "old.wav")});
        if (kind == QStringLiteral("save")) action = std::make_shared<SaveMessage>();
        if (kind == QStringLiteral("run")) action = std::make_shared<RunProgram>(RunProgramSettings{L"/usr/bin/env", L"", 60});
        if (kind == QStringLiteral("forward")) action = std::make_shared<ForwardMessage>();
        // Kept so that a rejected OK can be shown to leave the stored action unchanged.
        const std::wstring before = tvtest::Written(*action);
        QStringList shown;
        bool openAfterOk = false;
        WhenModal([&](QWidget* window) {
            for (int i = 0; i < ids.size(); ++i) {
                QString text = texts[i];
                // For example, "@/missing.wav" becomes the folder's path followed by
                // "/missing.wav".
                text.replace(QLatin1Char('@'), QString::fromStdString(folder.dir.Path().string()));
                Enter(window, ids[i], text.toStdWString());
            }
            Find<QPushButton>(window, IDOK)->click();
            // Read right after OK: a dialog still visible means some validator refused.
            openAfterOk = window->isVisible();
            // Newest on top: the first validator's message is the lowest strip.
            std::vector<std::pair<int, QString>> strips;
            // The strips are children of the widget named NotificationArea. Each strip's message
            // is its window title, and its height is its position mapped into the dialog.
            for (QWidget* strip : window->findChildren<QWidget*>()) {
                if (strip->parentWidget() && strip->parentWidget()->objectName() == QStringLiteral("NotificationArea"))
                    strips.emplace_back(strip->mapTo(window, QPoint(0, 0)).y(), strip->windowTitle());
            }
            // Sorting from the lowest strip up follows validator order, since the newest strip
            // goes on top. With all three run failures, kProgramBlank is lowest and kTimeout is
            // highest.
            std::sort(strips.begin(), strips.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& strip : strips) shown << strip.second;
            // Rejects a dialog that is still open so that Edit returns; an accepted dialog has
            // already closed.
            if (openAfterOk) qobject_cast<QDialog*>(window)->reject();
        });
        const bool accepted = action->Edit(nullptr, nullptr);
        QCOMPARE(shown, messages);
        // The dialog stays open exactly when some message is expected, and Edit reports acceptance
        // exactly when none is.
        QCOMPARE(openAfterOk, !messages.isEmpty());
        QCOMPARE(accepted, messages.isEmpty());
        if (!accepted) QCOMPARE(Q(tvtest::Written(*action)), Q(before));
        QVERIFY(desktop->calls.empty());
    }

    // A stored folder the list lacks (renamed or gone on the server, or no list read) is offered
    // and stays selected: OK must not drop the account's setting unless the user picks another.
    void moveOffersTheMailboxesSorted_data() {
        // Mailbox stored in the action before editing.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("mailboxes");  // "-" alone: no list given
        QTest::addColumn<QString>("picked");         // chosen before OK; empty: none
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("storedAfterOk");
        // Unsorted, and with a lowercase "archive", so the expected order shows that sorting
        // ignores case: archive, Drafts, INBOX, Sent.
        const QStringList imap{QStringLiteral("Sent"), QStringLiteral("INBOX"), QStringLiteral("archive"),
                               QStringLiteral("Drafts")};
        const QStringList sorted{QStringLiteral("archive"), QStringLiteral("Drafts"), QStringLiteral("INBOX"),
                                 QStringLiteral("Sent")};
        // A stored folder missing from the list is added after the sorted entries, as Trash is
        // here.
        const QStringList withTrash = sorted + QStringList{QStringLiteral("Trash")};
        const QString inbox = QStringLiteral("INBOX");
        const QString trash = QStringLiteral("Trash");
        // The stored "inbox" matches "INBOX" regardless of case; the list's spelling is selected
        // and stored after OK.
        QTest::newRow("stored, other case") << QStringLiteral("inbox") << imap << QString() << sorted << inbox << inbox;
        QTest::newRow("stored folder gone") << trash << imap << QString() << withTrash << trash << trash;
        QTest::newRow("stored folder gone, another picked")
            << trash << imap << QStringLiteral("Sent") << withTrash << QStringLiteral("Sent") << QStringLiteral("Sent");
        // An empty list and no list at all both offer only the stored name.
        QTest::newRow("empty list") << inbox << QStringList() << QString() << QStringList{inbox} << inbox << inbox;
        QTest::newRow("no list") << inbox << QStringList{QStringLiteral("-")} << QString() << QStringList{inbox}
                                 << inbox << inbox;
        // With nothing stored, nothing is selected, and OK keeps the field empty.
        QTest::newRow("nothing stored") << QString() << imap << QString() << sorted << QString() << QString();
    }
    void moveOffersTheMailboxesSorted() {
        QFETCH(QString, stored);
        QFETCH(QStringList, mailboxes);
        QFETCH(QString, picked);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        QFETCH(QString, storedAfterOk);
        DesktopScope desktop;
        MoveIMAPMessage action(MoveIMAPMessageSettings{stored.toStdWString()});
        std::optional<ActionEditContext> context;
        // The single "-" marker means Edit gets no context at all.
        if (mailboxes != QStringList{QStringLiteral("-")}) {
            context.emplace();
            for (const QString& m : mailboxes) context->mailboxes.push_back(m.toStdWString());
        }
        QStringList shown;
        QString current;
        WhenModal([&](QWidget* window) {
            auto* list = Find<QComboBox>(window, MoveIMAPMessageDialog::kMailbox);
            for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
            if (!picked.isEmpty()) Enter(window, MoveIMAPMessageDialog::kMailbox, picked.toStdWString());
            // Read after the optional pick, so it reflects what OK will store.
            current = Q(GetControlText(list));
            Find<QPushButton>(window, IDOK)->click();
        });
        // OK must be accepted in every row, including those where the stored folder is not on the
        // server's list.
        QVERIFY(action.Edit(nullptr, context ? &*context : nullptr));
        QCOMPARE(shown, entries);
        QCOMPARE(current, selected);
        QCOMPARE(Q(action.Fields().mailbox), storedAfterOk);
    }

    void deleteAsksOnceWhenAdded() {
        DesktopScope desktop;
        CWnd frame;
        QWidget* owner = frame.Create(nullptr);
        QVERIFY(owner);
        DeleteMessage added;
        // Answers are used in order: the first box gets No, the second Yes.
        desktop->boxAnswers = {IDNO, IDYES};
        QVERIFY(!added.Edit(&frame, nullptr));  // No: not added, and it asks again next time
        QVERIFY(added.AsksOnAdd());
        QVERIFY(added.Edit(&frame, nullptr));  // Yes
        QVERIFY(!added.AsksOnAdd());
        QVERIFY(!added.Edit(&frame, nullptr));  // edited later: nothing asked
        // Three Edit calls but only two boxes, because the confirmed action no longer asks.
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{2});
        for (const auto& box : boxes) {
            QCOMPARE(Q(box.text), QStringLiteral("Using this action will permanently delete messages from the server. "
                                                 "Are you sure you want to add this action?"));
            QCOMPARE(Q(box.caption), QStringLiteral("Delete Message Confirmation"));
            QVERIFY(box.buttons == DesktopServices::Buttons::YesNo);
            QVERIFY(box.icon == DesktopServices::Icon::Exclamation);
            // Each box is owned by the window that the frame's Create returned.
            QCOMPARE(box.owner, owner);
        }

        // An action read with confirm set counts as already confirmed: Edit asks nothing, and the
        // box count stays at two.
        DeleteMessage loaded;
        tvtest::ReadAt(loaded, L"deletemessage", L"<deletemessage><confirm>true</confirm></deletemessage>");
        QVERIFY(!loaded.Edit(&frame, nullptr));
        QCOMPARE(desktop->Boxes().size(), std::size_t{2});
    }

    // Browse fills the path from the desktop's file dialog (a cancelled one changes nothing); Play
    // plays what the field names and returns; a sound that cannot play is the system error in a
    // box, and the dialog stays open.
    void soundBrowseAndPlay() {
        Folder folder;
        const std::wstring chosen = Wide(folder.dir.Path() / "new chime.wav");
        const std::wstring missing = Wide(folder.dir.Path() / "missing.wav");
        DesktopScope desktop;
        // The first Browse returns the chosen file; the second, answered with nullopt, stands for
        // a cancelled dialog.
        desktop->fileAnswers = {chosen, std::nullopt};
        Sound action(SoundSettings{Wide(folder.dir.Path() / "old.wav")});
        QWidget* dialogWindow = nullptr;
        std::wstring afterBrowse, afterCancelledBrowse;
        bool playing = false, openAfterFailure = false;
        // The start value differs from 0, so the check fails if the callback never gets this far.
        std::size_t boxesAfterPlay = 99;
        WhenModal([&](QWidget* window) {
            dialogWindow = window;
            auto* path = FindControl(window, SoundDialog::kPath);
            Find<QPushButton>(window, SoundDialog::kBrowse)->click();
            afterBrowse = GetControlText(path);
            Find<QPushButton>(window, SoundDialog::kBrowse)->click();
            afterCancelledBrowse = GetControlText(path);
            // The player is held while Play is clicked and IsPlaying is read before it is
            // released, so the test sees that the click started playback.
            ProcessPlayer().SetHeld(true);
            Find<QPushButton>(window, SoundDialog::kPlay)->click();
            playing = ProcessPlayer().IsPlaying();
            ProcessPlayer().SetHeld(false);
            boxesAfterPlay = desktop->Boxes().size();
            // A path to a file that does not exist: Play must show a box and leave the dialog
            // open.
            SetControlText(path, missing);
            Find<QPushButton>(window, SoundDialog::kPlay)->click();
            openAfterFailure = window->isVisible();
            // Set back to an existing file so that OK passes the validator and Edit accepts.
            SetControlText(path, chosen);
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QCOMPARE(Q(afterBrowse), Q(chosen));
        QCOMPARE(Q(afterCancelledBrowse), Q(chosen));
        QVERIFY(playing);
        QCOMPARE(boxesAfterPlay, std::size_t{0});
        QVERIFY(openAfterFailure);
        QCOMPARE(Q(action.Fields().path), Q(chosen));

        // Two requests: the Browse that chose a file and the one that was cancelled.
        QCOMPARE(desktop->fileDialogs.size(), std::size_t{2});
        QCOMPARE(Q(desktop->fileDialogs[0].filterName), QStringLiteral("Sounds"));
        // Every format the sound library reads, not only WAV; headerless raw samples it cannot.
        const QStringList patterns = Q(desktop->fileDialogs[0].filterPattern).split(';', Qt::SkipEmptyParts);
        for (const char* wanted : {"*.wav", "*.flac", "*.ogg", "*.oga", "*.aiff", "*.aif", "*.au", "*.caf", "*.w64"})
            QVERIFY2(patterns.contains(wanted), qPrintable(patterns.join(' ')));
        QVERIFY(!patterns.contains("*.raw"));
        QVERIFY(!desktop->fileDialogs[0].executablesOnly);
        // The first desktop call is owned by the sound dialog's window, not by a null owner.
        QCOMPARE(desktop->calls[0].owner, dialogWindow);
        std::vector<std::wstring> played;
        // Every Play click is recorded with the path it played, the missing file included, in
        // click order.
        for (const auto& call : desktop->calls)
            if (call.kind == "sound") played.push_back(call.text);
        QVERIFY(played == (std::vector<std::wstring>{chosen, missing}));
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        // The file and the reason in words, with the code.
        QVERIFY2(boxes[0].text.starts_with(L"The sound " + missing + L" cannot be played: No such file or directory"),
                 qPrintable(Q(boxes[0].text)));
        // The box text ends with the numeric ENOENT value and the fixed text that follows it.
        const std::wstring code = L" " + std::to_wstring(ENOENT) + L" (569 actions)";
        QVERIFY2(boxes[0].text.ends_with(code), qPrintable(Q(boxes[0].text)));
    }

    // Once OK has shown that the file is missing, the notice follows the field: a file chosen with
    // Browse takes it away and the dialog back to its height, a missing one brings it back.
    void soundNoticeFollowsTheField() {
        Folder folder;
        const std::wstring chosen = Wide(folder.dir.Path() / "new chime.wav");
        const std::wstring missing = Wide(folder.dir.Path() / "missing.wav");
        DesktopScope desktop;
        desktop->fileAnswers = {chosen};
        Sound action(SoundSettings{missing});
        QStringList afterOk, afterBrowse, afterTyping;
        int height = 0, heightAfterBrowse = 0;
        // Collects the visible strips whose title starts with the sound notice; hidden ones do not
        // count.
        const auto notices = [](QWidget* window) {
            QStringList shown;
            for (auto* strip : window->findChildren<QWidget*>())
                if (strip->isVisible() && strip->windowTitle().startsWith("Use the browse")) shown << strip->windowTitle();
            return shown;
        };
        WhenModal([&](QWidget* window) {
            // Height before any notice, compared after Browse has taken the notice away.
            height = window->height();
            Find<QPushButton>(window, IDOK)->click();
            afterOk = notices(window);
            Find<QPushButton>(window, SoundDialog::kBrowse)->click();
            afterBrowse = notices(window);
            heightAfterBrowse = window->height();
            // Typing a missing path brings the notice back without another OK.
            SetControlText(FindControl(window, SoundDialog::kPath), missing);
            afterTyping = notices(window);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        // Cancelling keeps the stored missing path, even though Browse had chosen a file.
        QVERIFY(!action.Edit(nullptr, nullptr));
        QCOMPARE(afterOk, QStringList{"Use the browse button to select a sound file."});
        QVERIFY(afterBrowse.isEmpty());
        QCOMPARE(heightAfterBrowse, height);
        QCOMPARE(afterTyping, QStringList{"Use the browse button to select a sound file."});
        QCOMPARE(Q(action.Fields().path), Q(missing));
    }

    // Tab leaves the body of a forward, so that OK is reached from the keyboard; Ctrl+Tab writes a
    // tab into it.
    void forwardBodyLetsTabLeave() {
        DesktopScope desktop;
        ForwardMessage action;
        action.Fields().body = L"Hello";
        QString focusAfterTab, focusAfterBacktab;
        WhenModal([&](QWidget* window) {
            // Key presses go to the focused widget, so the dialog must be the active window.
            QApplication::setActiveWindow(window);
            auto* body = Find<QPlainTextEdit>(window, ForwardMessageDialog::kBody);
            QVERIFY(TabTo(body));
            body->moveCursor(QTextCursor::End);
            // Ctrl+Tab writes a tab at the end of the body, giving "Hello\tx" once "x" is typed.
            Press(Qt::Key_Tab, Qt::ControlModifier);
            TypeKeys("x");
            // A plain Tab leaves the body. A control's object name is its identifier as text,
            // which is why the name is compared with IDOK.
            Press(Qt::Key_Tab);
            focusAfterTab = QApplication::focusWidget()->objectName();
            // Shift+Tab goes back to the body from OK.
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            focusAfterBacktab = QApplication::focusWidget()->objectName();
            QVERIFY(TabTo(Find<QPushButton>(window, IDOK)));
            // Space presses the focused OK button.
            Press(Qt::Key_Space);
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QCOMPARE(focusAfterTab, QString::number(IDOK));
        QCOMPARE(focusAfterBacktab, QString::number(ForwardMessageDialog::kBody));
        QCOMPARE(Q(action.Fields().body), QStringLiteral("Hello\tx"));
    }

    // Browse for a program asks the desktop for executables only, under a "Programs" filter, and
    // puts the answer into the program field.
    void runProgramBrowse() {
        DesktopScope desktop;
        desktop->fileAnswers = {std::wstring(L"/usr/bin/env")};
        RunProgram action;
        WhenModal([&](QWidget* window) {
            Find<QPushButton>(window, RunProgramDialog::kBrowse)->click();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QCOMPARE(Q(action.Fields().program), QStringLiteral("/usr/bin/env"));
        QCOMPARE(desktop->fileDialogs.size(), std::size_t{1});
        QCOMPARE(Q(desktop->fileDialogs[0].filterName), QStringLiteral("Programs"));
        QVERIFY(desktop->fileDialogs[0].executablesOnly);
    }

    // The desktop's own open dialog, asked for programs, lists the files that may be run and the
    // folders, whatever their names.
    void programsAreTheExecutableFiles() {
        tvtest::TempDir dir;
        const auto make = [&](const char* name, std::filesystem::perms perms) {
            // Every file holds the same script line, so only its permissions decide whether it is
            // listed.
            std::ofstream(dir.Path() / name) << "#!/bin/sh\n";
            std::filesystem::permissions(dir.Path() / name, perms);
        };
        using std::filesystem::perms;
        // report.sh and convert are executable by the owner. notes.txt and setup.exe are not,
        // whatever their names suggest, and tools is a folder.
        make("report.sh", perms::owner_all | perms::group_read | perms::group_exec);
        make("convert", perms::owner_all);
        make("notes.txt", perms::owner_read | perms::owner_write);
        make("setup.exe", perms::owner_read | perms::owner_write);
        std::filesystem::create_directory(dir.Path() / "tools");
        QtDesktopServices desktop;
        DesktopServices::FileDialog files;
        files.filterName = L"Programs";
        // The pattern "*" lets every name through, so only the executables filter narrows the
        // list.
        files.filterPattern = L"*";
        files.executablesOnly = true;
        files.initialName = Wide(dir.Path());
        QStringList listed;
        WhenModal([&](QWidget* window) {
            auto* box = qobject_cast<QFileDialog*>(window);
            QVERIFY(box);
            auto* view = box->findChild<QListView*>(QStringLiteral("listView"));
            QVERIFY(view);
            const auto names = [view] {
                QStringList found;
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    found << view->model()->index(row, 0, root).data().toString();
                found.sort();
                return found;
            };
            // The view fills asynchronously. After three entries appear, a short wait lets any
            // late entry, such as a file that should have been left out, show up before the names
            // are taken.
            QTRY_VERIFY(names().size() >= 3);
            QTest::qWait(200);
            listed = names();
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("convert"));
            // Return accepts the typed name and closes the dialog, so GetOpenFileName returns it.
            QTest::keyClick(name, Qt::Key_Return);
        });
        const auto chosen = desktop.GetOpenFileName(nullptr, files);
        // The sorted names, with the two non-executable files left out.
        QCOMPARE(listed, (QStringList{QStringLiteral("convert"), QStringLiteral("report.sh"), QStringLiteral("tools")}));
        QVERIFY(chosen);
        QCOMPARE(Q(*chosen), QString::fromStdString((dir.Path() / "convert").string()));
    }
};

// Runs the slots above as the test executable's entry point.
TAVREL_MANAGER_TEST_MAIN(ActionDialogsTest)
#include "ActionDialogsTest.moc"
