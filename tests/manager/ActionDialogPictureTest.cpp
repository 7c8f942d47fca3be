// Pictures of the message actions' dialogs as a real X server draws them (run under Xvfb), opened
// through IAction::Edit: sound, save, run program (also with its three messages shown), forward,
// move, the sound dialog's notice shown and gone again, and the desktop's own box that confirms a
// new delete action. Written to the build's
// test-output folder.
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "manager/MessageActionEditors.h"
#include "manager/RunProgramDialog.h"
#include "manager/SoundDialog.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DesktopServices.h"
#include "manager/windows/QtDesktopServices.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

using namespace managertest;

namespace {

// Opens the action's editor, takes the picture of its window once `prepare` has run, and cancels.
template <class Prepare>
QString PictureOfEditor(IAction& action, const QString& name, const ActionEditContext* context, Prepare prepare,
                        QString* title = nullptr) {
    QString path;
    WhenModal([&](QWidget* window) {
        path = PictureOfModal(window, name, prepare, title);
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            box->button(QMessageBox::No)->click();
        } else {
            qobject_cast<QDialog*>(window)->reject();
        }
    });
    const bool accepted = action.Edit(nullptr, context);
    if (accepted) qWarning("the editor of %s accepted", qPrintable(name));
    return path;
}

void Nothing(QWidget*) {}

}  // namespace

class ActionDialogPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMessageActionEditors(); }

    void dialogs() {
        DesktopScope desktop;
        Sound sound(SoundSettings{L"/usr/share/sounds/tavrel/new-mail.wav"});
        SaveMessage save;
        RunProgram run(RunProgramSettings{L"/usr/local/bin/file-order", L"--from \"? from ?\" --serial ? Serial ?", 120});
        ForwardMessage forward;
        MoveIMAPMessage move;
        const ActionEditContext mailboxes{{L"INBOX", L"Sent", L"Archive", L"Orders/2026", L"Drafts"}};
        struct Shot {
            IAction* action;
            const char* name;
            const ActionEditContext* context;
            QString title;
        } shots[] = {
            {&sound, "action-sound", nullptr, QStringLiteral("Play Sound Action")},
            {&save, "action-save-message", nullptr, QStringLiteral("Save Message")},
            {&run, "action-run-program", nullptr, QStringLiteral("Run Program")},
            {&forward, "action-forward", nullptr, QStringLiteral("Forward Message")},
            {&move, "action-move", &mailboxes, QStringLiteral("Move Message")},
        };
        for (const Shot& shot : shots) {
            QString title;
            const QString path = PictureOfEditor(*shot.action, QString::fromLatin1(shot.name), shot.context, Nothing, &title);
            QCOMPARE(title, shot.title);
            QVERIFY2(QFileInfo(path).size() > 0, shot.name);
        }
    }

    // The three messages are strips above the controls: the window is 60 pixels taller.
    void runProgramWithItsMessages() {
        DesktopScope desktop;
        RunProgram run;
        const QString plain = PictureOfEditor(run, QStringLiteral("action-run-program-empty"), nullptr, Nothing);
        const QString failed = PictureOfEditor(run, QStringLiteral("action-run-program-messages"), nullptr, [](QWidget* window) {
            SetControlText(FindControl(window, RunProgramDialog::kParameters), L"? subject");
            SetControlText(FindControl(window, RunProgramDialog::kTimeout), L"86401");
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(QImage(failed).height(), QImage(plain).height() + 60);
    }

    // The sound dialog's notice after OK with a missing file, and gone once Browse has chosen one.
    void soundNotice() {
        tvtest::TempDir folder;
        const std::wstring chosen = (folder.Path() / "chime.wav").wstring();
        tvtest::WriteWave(folder.Path() / "chime.wav", 8000, 1, 800);
        DesktopScope desktop;
        desktop->fileAnswers = {chosen};
        Sound sound(SoundSettings{(folder.Path() / "missing.wav").wstring()});
        const QString shown = PictureOfEditor(sound, QStringLiteral("action-sound-notice"), nullptr, [](QWidget* window) {
            Find<QPushButton>(window, IDOK)->click();
        });
        const QString gone = PictureOfEditor(sound, QStringLiteral("action-sound-notice-gone"), nullptr, [](QWidget* window) {
            Find<QPushButton>(window, IDOK)->click();
            Find<QPushButton>(window, SoundDialog::kBrowse)->click();
        });
        QVERIFY(QImage(shown).height() > QImage(gone).height());
    }

    void deleteConfirmation() {
        SetDesktop(std::make_shared<QtDesktopServices>());
        DeleteMessage action;
        QString title;
        const QString path = PictureOfEditor(action, QStringLiteral("action-delete-confirmation"), nullptr, Nothing, &title);
        SetDesktop(nullptr);
        QCOMPARE(title, QStringLiteral("Delete Message Confirmation"));
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(action.AsksOnAdd());
    }
};

TAVREL_MANAGER_TEST_MAIN(ActionDialogPictureTest)
#include "ActionDialogPictureTest.moc"
