// The account wizard: its pages in order for each kind of account, what each page checks, the
// account written only at Finish and only from the pages shown, and the actions page's copies
// and buttons. The mailbox and actions pages are also driven alone, over lists the test controls.
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionEditors.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintBody.h"
#include "common/Password.h"
#include "base/Strings.h"
#include "common/XMLStream.h"
#include "manager/AccountWizard.h"
#include "manager/ActionsPage.h"
#include "manager/IMAPMailboxPage.h"
#include "manager/IntervalPage.h"
#include "manager/RulesControl.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Wizard.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/DovecotPeer.h"
#include "support/ManagerTest.h"
#include "support/XmlTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWizard>

#include <sstream>
#include <typeindex>

using namespace managertest;

namespace {

// The callbacks use the result without a null check, so the modal they are handed must be the
// wizard itself and not one of its dialogs.
QWizard* AsWizard(QWidget* modal) { return qobject_cast<QWizard*>(modal); }

// Looks only under the page now showing, so an id used on several pages resolves to the current
// one: 1006 is the name field on the first page and the interval field in
// finishWritesEveryPageAndKeepsCopiesWhole.
template <class Widget>
Widget* On(QWizard* wizard, int id) {
    return Find<Widget>(wizard->currentPage(), id);
}

// Which page is showing, told by the controls only it has.
QString PageName(QWidget* page) {
    // The ids are tried in this order and the first match wins. A page with none of them and no
    // label containing "interval" is reported as "name", so any page this helper does not
    // recognise also shows up as "name".
    if (FindControl(page, 1012)) return "actions";
    if (FindControl(page, 1032)) return "rules";
    if (FindControl(page, 1045)) return "mailbox";
    if (FindControl(page, 1041)) return "details";
    // QString::contains is case-sensitive here, so only a label with the lowercase word marks the
    // interval page.
    for (auto* label : page->findChildren<QLabel*>())
        if (label->text().contains("interval")) return "interval";
    return "name";
}

// Next, and the page's own update of the buttons that follows it.
void Next(QWizard* wizard) {
    wizard->next();
    // Running the queued events lets the new page update its Back, Next and Finish buttons before
    // a test reads them.
    QCoreApplication::processEvents();
}

// The account's XML with the sealed password made clear again: sealing gives a new text each time.
std::wstring Xml(const AccountQueue& queue) {
    // The account writes itself to a wide string stream, so two calls on an unchanged account can
    // be compared as text.
    std::wostringstream text;
    XMLStream stream(text);
    queue.Write(stream);
    std::wstring xml = text.str();
    const std::wstring open = L"<securepassword>", close = L"</securepassword>";
    const auto from = xml.find(open);
    // An account whose XML has no sealed password is returned unchanged.
    if (from == std::wstring::npos) return xml;
    const auto start = from + open.size();
    const auto end = xml.find(close, start);
    // The sealed text between the tags is replaced by its unsealed form. Otherwise two writes of
    // the same unchanged account would still differ, and the before/after comparisons would fail.
    return xml.replace(start, end - start, UnprotectPassword(xml.substr(start, end - start)));
}

// An action list holding one print action.
std::shared_ptr<ActionList> NestedList() {
    // A list nested as a single action, so that after Finish the tests can check that copies keep
    // their inner actions (the finish test expects one inside).
    auto list = std::make_shared<ActionList>();
    list->Add(std::make_shared<PrintBody>());
    return list;
}

// A delete action that has asked its question already.
std::shared_ptr<DeleteMessage> ConfirmedDelete() {
    // This editor accepts without a dialog, so Edit succeeds with a null parent. After it the
    // action no longer asks on add, and the finish test checks that this state survives the copy.
    ActionEditors::Register<DeleteMessage>([](DeleteMessage&, EditParent*, const ActionEditContext*) { return true; });
    auto action = std::make_shared<DeleteMessage>();
    action->Edit(nullptr, nullptr);
    // The editor is removed again so it does not stay registered for later tests, such as the
    // selector test that registers a refusing one.
    ActionEditors::Unregister(std::type_index(typeid(DeleteMessage)));
    return action;
}

template <class Queue>
std::shared_ptr<Queue> Filled() {
    // Every filled account has three actions in this order: nested list, confirmed delete, print.
    // It also has interval 15, which the cancel and interval tests expect to find unchanged.
    auto queue = std::make_shared<Queue>();
    queue->Name() = L"Home";
    // The fields are server, login, password and secure; secure starts false so the finish test
    // can see the checkbox turn it on.
    queue->Details() = {L"mail.example.com", L"jo", L"secret", false};
    queue->Interval() = 15;
    queue->Actions().Add(NestedList());
    queue->Actions().Add(ConfirmedDelete());
    queue->Actions().Add(std::make_shared<PrintBody>());
    return queue;
}

// Login details of an account of its own on the private Dovecot, where an IMAP account's check passes.
AccountDetails OnDovecot() {
    // Each call makes a fresh account, so tests using it do not share mailboxes. The details turn
    // secure on for the local server.
    const auto account = mailtest::NewAccount();
    return {L"localhost", ToWide(account.user), ToWide(account.password), true};
}

// An action that records how it was edited; its copies share the record.
struct EditRecord {
    // Incremented by every Edit on any copy of the owning action, so edits made on the page's
    // working copies are still counted.
    int edits = 0;
    // The context of the last Edit, kept as a pointer so a test can check it is the very object it
    // passed to the page.
    const ActionEditContext* context = nullptr;
};
// An action that does nothing when read, written or run. It only records edits, so the actions
// page can be tested without real action dialogs.
class RecordingAction : public IAction {
public:
    explicit RecordingAction(std::shared_ptr<EditRecord> record, bool editable = true)
        : record_(std::move(record)), editable_(editable) {}
    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    // Create and Clone both hand the same record to the new object. That makes a count taken on
    // the test's original reflect edits on the page's copy.
    std::shared_ptr<IObject> Create() const override { return std::make_shared<RecordingAction>(record_, editable_); }
    std::wstring GetName(bool) const override { return L"Recording"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return {}; }
    // The flag decides whether the Edit button is enabled for this action; double-clicking ignores
    // it.
    bool IsEditable() const override { return editable_; }
    void Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) override {}
    bool Edit(EditParent*, const ActionEditContext* context) override {
        ++record_->edits;
        record_->context = context;
        return true;
    }
    std::shared_ptr<IAction> Clone() const override { return std::make_shared<RecordingAction>(record_, editable_); }

private:
    std::shared_ptr<EditRecord> record_;
    bool editable_;
};

// The enabled state of the page's four buttons. The defaulted equality lets QCOMPARE check all
// four at once.
struct Buttons {
    bool edit, del, up, down;
    bool operator==(const Buttons&) const = default;
};
Buttons ButtonsOf(QWidget* page) {
    return {Find<QPushButton>(page, ActionsPage::kEdit)->isEnabled(),
            Find<QPushButton>(page, ActionsPage::kDelete)->isEnabled(),
            Find<QPushButton>(page, ActionsPage::kUp)->isEnabled(),
            Find<QPushButton>(page, ActionsPage::kDown)->isEnabled()};
}

// Entries are returned in the combo box's own order, unsorted, so the tests check order as well as
// content.
QStringList Entries(QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

}  // namespace

// The temporary directory lives as long as the test object, so every test in the run shares the
// same machine key under it.
class AccountWizardTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

private slots:
    void initTestCase() {
        // The sealed passwords use a machine key of this test's own.
        QDir().mkpath(root_.path() + "/etc/tavrel");
        // Set before any password is sealed or unsealed, so the key is read from under the
        // temporary directory.
        qputenv("TAVREL_ROOT", root_.path().toUtf8());
        RegisterAccountWizard();
        // The action dialogs are not under test: the kinds made here accept at once.
        ActionEditors::Register<PrintBody>([](PrintBody&, EditParent*, const ActionEditContext*) { return true; });
        ActionEditors::Register<ForwardMessage>([](ForwardMessage&, EditParent*, const ActionEditContext*) { return true; });
        // All three editors accept at once, so adding or editing these kinds never opens a dialog
        // the tests would have to answer.
        ActionEditors::Register<MoveIMAPMessage>(
            [](MoveIMAPMessage&, EditParent*, const ActionEditContext*) { return true; });
    }

    void pagesInOrderWithTheirButtons_data() {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("title");
        // A POP3 account has five pages. IMAP adds the mailbox page between details and interval,
        // giving six.
        QTest::newRow("POP3") << false << QStringList{"name", "details", "interval", "rules", "actions"}
                              << "POP3 Queue Wizard";
        QTest::newRow("IMAP") << true << QStringList{"name", "details", "mailbox", "interval", "rules", "actions"}
                              << "IMAP Queue Wizard";
    }
    void pagesInOrderWithTheirButtons() {
        QFETCH(bool, imap);
        QFETCH(QStringList, pages);
        QFETCH(QString, title);
        DesktopScope desktop;
        std::shared_ptr<AccountQueue> queue;
        if (imap) queue = Filled<IMAPQueue>();
        else queue = Filled<Pop3Queue>();
        // The IMAP account's check runs at Next on the details page.
        if (imap) queue->Details() = OnDovecot();
        // Taken before the wizard runs; the comparison at the end shows that stepping through
        // every page without changes writes back the same account.
        const std::wstring before = Xml(*queue);
        QStringList shown, titles, buttons;
        QList<QSize> sizes;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            QCoreApplication::processEvents();
            // For each page, its name, title, size and offered buttons are recorded before moving
            // on. One loop step per expected page.
            for (int i = 0; i < pages.size(); ++i) {
                shown << PageName(wizard->currentPage());
                titles << wizard->windowTitle();
                sizes << wizard->size();
                QString offered;
                // Buttons are encoded as letters: B when Back is enabled, N when Next is visible
                // and enabled, F likewise for Finish.
                if (wizard->button(QWizard::BackButton)->isEnabled()) offered += "B";
                if (wizard->button(QWizard::NextButton)->isVisible() && wizard->button(QWizard::NextButton)->isEnabled())
                    offered += "N";
                if (wizard->button(QWizard::FinishButton)->isVisible() &&
                    wizard->button(QWizard::FinishButton)->isEnabled())
                    offered += "F";
                buttons << offered;
                Next(wizard);
            }
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(shown, pages);
        QCOMPARE(titles, QStringList(pages.size(), title));
        // One size for every page: that of the largest, the rules page.
        QCOMPARE(sizes, QList<QSize>(pages.size(), sizes.front()));
        // For POP3 the expected list is N, BN, BN, BN, BF: Next only on the first page, Back and
        // Finish on the last.
        QStringList expected(pages.size(), "BN");
        expected.front() = "N";
        expected.back() = "BF";
        QCOMPARE(buttons, expected);
        // Every page shown and nothing changed: the account is as it was, its actions are copies.
        QCOMPARE(Q(Xml(*queue)), Q(before));
        QVERIFY(desktop->Boxes().empty());
    }

    void intervalLimits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        // The limits are 1 and 1440 inclusive; 0 and 1441 are the nearest values outside them.
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1440") << "1440" << true;
        QTest::newRow("1441") << "1441" << false;
    }
    void intervalLimits() {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        DesktopScope desktop;
        auto queue = Filled<Pop3Queue>();
        QString after;
        bool message = false;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            // Two Nexts from the name page reach the interval page of a POP3 account.
            Next(wizard);
            Next(wizard);
            On<QLineEdit>(wizard, IntervalPage::kInterval)->setText(typed);
            // The interval page is held before Next, so its message can still be searched for even
            // when Next has moved on to the rules page.
            QWidget* page = wizard->currentPage();
            Next(wizard);
            after = PageName(wizard->currentPage());
            // The validation message is found as a child widget of the page whose window title is
            // the text shown.
            for (auto* strip : page->findChildren<QWidget*>())
                if (strip->windowTitle() == "Interval must be between 1 and 1440 minutes.") message = true;
            wizard->reject();
        });
        // Rejecting makes RunWizard return false and write nothing, so the interval stays 15
        // whichever value was typed.
        QVERIFY(!queue->RunWizard(nullptr));
        QCOMPARE(after, passes ? QString("rules") : QString("interval"));
        QCOMPARE(message, !passes);
        QCOMPARE(queue->Interval(), 15);
    }

    void blankNameAndLoginKeepTheirPages() {
        DesktopScope desktop;
        // A new, empty account: name, server and login all start blank.
        auto queue = std::make_shared<Pop3Queue>();
        QString afterName, afterDetails;
        int details = 0;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            // Next with an empty name does not leave the first page.
            Next(wizard);
            afterName = PageName(wizard->currentPage());
            // A name that is only padded, not blank, lets the wizard move on.
            On<QLineEdit>(wizard, 1006)->setText(" Work ");
            Next(wizard);
            QWidget* page = wizard->currentPage();
            // Next on the empty details page stays there and shows two messages, one for the blank
            // account name and one for the blank server.
            Next(wizard);
            afterDetails = PageName(wizard->currentPage());
            for (auto* strip : page->findChildren<QWidget*>())
                if (strip->windowTitle() == "Enter the name of your email account." ||
                    strip->windowTitle() == "Enter the address of your mail server.")
                    ++details;
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QCOMPARE(afterName, QString("name"));
        QCOMPARE(afterDetails, QString("details"));
        QCOMPARE(details, 2);
        // The name typed before cancelling is not written back.
        QCOMPARE(Q(queue->Name()), QString());
    }

    void cancelLeavesTheAccountAsItWas() {
        DesktopScope desktop;
        auto queue = Filled<Pop3Queue>();
        const std::wstring before = Xml(*queue);
        // Kept so that after cancelling the test can check the account still holds the very same
        // action object, not merely an equal one.
        const auto firstAction = queue->Actions().GetAt(0);
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            On<QLineEdit>(wizard, 1006)->setText("Changed");
            Next(wizard);
            On<QLineEdit>(wizard, 1009)->setText("other");
            Next(wizard);
            Next(wizard);
            // On the rules page: the first click turns rules on; the button and mode change
            // follow.
            On<QCheckBox>(wizard, 1010)->click();
            On<QPushButton>(wizard, 1003)->click();
            On<QComboBox>(wizard, 1007)->setCurrentIndex(1);
            Next(wizard);
            auto* list = On<QListWidget>(wizard, ActionsPage::kList);
            // Edits on the actions page change only its working copy, which cancelling throws
            // away.
            On<QPushButton>(wizard, ActionsPage::kDown)->click();
            list->setCurrentRow(2);
            On<QPushButton>(wizard, ActionsPage::kDelete)->click();
            // Escape rejects the wizard as a dialog, the same as Cancel.
            QTest::keyClick(wizard, Qt::Key_Escape);
        });
        QVERIFY(!queue->RunWizard(nullptr));
        // Cancelling after changes on every page leaves the XML and the first action object as
        // they were.
        QCOMPARE(Q(Xml(*queue)), Q(before));
        QCOMPARE(queue->Actions().GetAt(0), firstAction);
    }

    void finishWritesEveryPageAndKeepsCopiesWhole() {
        DesktopScope desktop;
        auto queue = Filled<Pop3Queue>();
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            // The padded name is stored trimmed as "Work", while the password typed below keeps
            // its spaces.
            On<QLineEdit>(wizard, 1006)->setText(" Work ");
            Next(wizard);
            On<QLineEdit>(wizard, 1009)->setText(" two spaces ");
            // On the details page this check sets secure, which the assertion below finds true.
            On<QCheckBox>(wizard, 1007)->setChecked(true);
            Next(wizard);
            // Here 1006 is the interval field, since On searches only the interval page now
            // showing.
            On<QLineEdit>(wizard, 1006)->setText("1440");
            Next(wizard);
            On<QCheckBox>(wizard, 1010)->click();
            // Index 1 of the mode combo is "any", stored as Mode 1.
            On<QComboBox>(wizard, 1007)->setCurrentIndex(1);
            Next(wizard);
            // The print action goes to the top.
            On<QListWidget>(wizard, ActionsPage::kList)->setCurrentRow(2);
            On<QPushButton>(wizard, ActionsPage::kUp)->click();
            On<QPushButton>(wizard, ActionsPage::kUp)->click();
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(Q(queue->Name()), QString("Work"));
        // The password as typed: its spaces are part of it.
        QCOMPARE(Q(queue->Details().password), QString(" two spaces "));
        QVERIFY(queue->Details().secure);
        QCOMPARE(queue->Interval(), 1440);
        QVERIFY(queue->GetRules().Enabled());
        QCOMPARE(queue->GetRules().Mode(), 1);
        const ActionList& actions = queue->Actions();
        QCOMPARE(actions.GetCount(), 3);
        QVERIFY(std::dynamic_pointer_cast<PrintBody>(actions.GetAt(0)));
        auto nested = std::dynamic_pointer_cast<ActionList>(actions.GetAt(1));
        QVERIFY(nested);
        QCOMPARE(nested->GetCount(), 1);
        auto confirmed = std::dynamic_pointer_cast<DeleteMessage>(actions.GetAt(2));
        QVERIFY(confirmed);
        // The copy of the confirmed delete keeps its answered state through Finish.
        QVERIFY(!confirmed->AsksOnAdd());
        QVERIFY(desktop->Boxes().empty());
    }

    void finishFromTheFirstPageWritesOnlyIt() {
        DesktopScope desktop;
        auto queue = Filled<IMAPQueue>();
        queue->Mailbox() = L"Archive";
        const auto firstAction = queue->Actions().GetAt(0);
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            // Only the name and details pages are shown before the dialog is accepted.
            On<QLineEdit>(wizard, 1006)->setText("Renamed");
            Next(wizard);
            On<QLineEdit>(wizard, 1008)->setText("someone");
            // Accepted from the details page: the mailbox, interval and actions pages were never
            // shown, so the account keeps Archive, 15 and its original first action object.
            wizard->accept();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(Q(queue->Name()), QString("Renamed"));
        QCOMPARE(Q(queue->Details().account), QString("someone"));
        QCOMPARE(Q(queue->Mailbox()), QString("Archive"));
        QCOMPARE(queue->Interval(), 15);
        QCOMPARE(queue->Actions().GetAt(0), firstAction);
    }

    void rulesPageSwitchesItsControls() {
        DesktopScope desktop;
        auto queue = Filled<Pop3Queue>();
        QStringList modes;
        bool offAtStart = true, onAfterClick = false;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            Next(wizard);
            Next(wizard);
            Next(wizard);
            QWidget* page = wizard->currentPage();
            // Reads the mode combo's entries before any change: "all" and "any".
            for (int i = 0; i < On<QComboBox>(wizard, 1007)->count(); ++i) modes << On<QComboBox>(wizard, 1007)->itemText(i);
            // The filled account has rules off, so all five controls must start disabled; any one
            // enabled makes this false.
            for (int id : {1032, 1003, 1007, 1036, 1037}) offAtStart = offAtStart && !FindControl(page, id)->isEnabled();
            On<QCheckBox>(wizard, 1010)->click();
            onAfterClick = true;
            for (int id : {1032, 1003, 1007, 1036, 1037}) onAfterClick = onAfterClick && FindControl(page, id)->isEnabled();
            // Rules are switched off again, yet the mode changed while they are disabled is still
            // written back.
            On<QCheckBox>(wizard, 1010)->click();
            // Switched off again: its contents are still written back.
            On<QComboBox>(wizard, 1007)->setCurrentIndex(1);
            Next(wizard);
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(modes, (QStringList{"all", "any"}));
        QVERIFY(offAtStart);
        QVERIFY(onAfterClick);
        // Off after Finish, with the mode 1 chosen while the controls were disabled.
        QVERIFY(!queue->GetRules().Enabled());
        QCOMPARE(queue->GetRules().Mode(), 1);
    }

    void helpTopicsOfThePages() {
        DesktopScope desktop;
        auto queue = Filled<IMAPQueue>();
        queue->Details() = OnDovecot();
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            // Six rounds, one per IMAP page: a help request on each page, then Next.
            for (int i = 0; i < 6; ++i) {
                emit wizard->helpRequested();
                Next(wizard);
            }
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        std::vector<int> topics;
        std::vector<std::wstring> boxes;
        for (const auto& call : desktop->calls) {
            if (call.kind == "help") topics.push_back(call.topic);
            if (call.kind == "box") boxes.push_back(call.text);
        }
        // The six requests yield five help topics and one message box. So one of the pages answers
        // with the box instead of a topic, and the topics of the other five come in page order.
        QCOMPARE(topics, (std::vector<int>{80, 90, 170, 100, 110}));
        QCOMPARE(boxes, std::vector<std::wstring>{L"Not implemented yet."});
    }

    void nameCentresTheWizardOverItsOwner() {
        DesktopScope desktop;
        auto queue = Filled<Pop3Queue>();
        CWnd owner;
        CreateParams params;
        params.x = 40;
        params.y = 30;
        params.width = 900;
        params.height = 700;
        owner.PreCreate(params);
        QVERIFY(owner.CreateEx(params, nullptr));
        QPoint ownerCentre, wizardCentre;
        WhenModal([&](QWidget* modal) {
            // The short wait lets the wizard's frame reach its final position before its centre is
            // read.
            QTest::qWait(50);
            ownerCentre = owner.GetHwnd()->frameGeometry().center();
            wizardCentre = modal->frameGeometry().center();
            AsWizard(modal)->reject();
        });
        queue->RunWizard(&owner);
        // The centres may differ by up to 2 pixels in x plus y together, which allows for rounding
        // when halving the sizes.
        QVERIFY2((ownerCentre - wizardCentre).manhattanLength() <= 2,
                 qPrintable(QString("owner %1,%2 wizard %3,%4")
                                .arg(ownerCentre.x())
                                .arg(ownerCentre.y())
                                .arg(wizardCentre.x())
                                .arg(wizardCentre.y())));
    }

    void actionButtons() {
        DesktopScope desktop;
        auto record = std::make_shared<EditRecord>();
        ActionList actions;
        actions.Add(std::make_shared<RecordingAction>(record));
        // No mailbox context and a POP3 account, as the third argument is the IMAP flag in the
        // selector test.
        ActionsPage page(actions, nullptr, false);
        Wizard wizard;
        wizard.AddPage(&page);
        Buttons one{}, first{}, middle{}, last{}, none{}, afterDelete{};
        int countAfterDelete = -1, countAfterSecondDelete = -1, editsWithNone = -1;
        WhenModal([&](QWidget* modal) {
            QWizard* window = AsWizard(modal);
            QWidget* p = window->currentPage();
            auto* list = Find<QListWidget>(p, ActionsPage::kList);
            // With one action the page starts with it selected: Edit and Delete on, and neither Up
            // nor Down since it is both first and last.
            one = ButtonsOf(p);
            // Two more through the selector: the first kind twice.
            for (int i = 0; i < 2; ++i) {
                WhenModal([&](QWidget* selector) {
                    // Row 0 of the selector is added twice, giving three actions with the original
                    // at row 0.
                    Find<QListWidget>(selector, 1011)->setCurrentRow(0);
                    Find<QPushButton>(selector, IDOK)->click();
                });
                Find<QPushButton>(p, ActionsPage::kAdd)->click();
            }
            list->setCurrentRow(0);
            first = ButtonsOf(p);
            list->setCurrentRow(1);
            middle = ButtonsOf(p);
            list->setCurrentRow(2);
            last = ButtonsOf(p);
            list->clearSelection();
            none = ButtonsOf(p);
            // Edit with nothing selected opens nothing, and neither does a double click on row 0
            // after clearing the selection. So the record of the row 0 action stays at 0.
            Find<QPushButton>(p, ActionsPage::kEdit)->click();
            list->setCurrentRow(0);
            list->clearSelection();
            emit list->doubleClicked(list->model()->index(0, 0));
            editsWithNone = record->edits;
            list->setCurrentRow(1);
            // Deleting row 1 leaves 2 rows and no selection, which turns all four buttons off.
            Find<QPushButton>(p, ActionsPage::kDelete)->click();
            countAfterDelete = list->count();
            afterDelete = ButtonsOf(p);
            // A second press with nothing selected removes nothing.
            Find<QPushButton>(p, ActionsPage::kDelete)->click();
            countAfterSecondDelete = list->count();
            window->reject();
        });
        wizard.Run(nullptr);
        QCOMPARE(one, (Buttons{true, true, false, false}));
        QCOMPARE(first, (Buttons{true, true, false, true}));
        QCOMPARE(middle, (Buttons{true, true, true, true}));
        QCOMPARE(last, (Buttons{true, true, true, false}));
        QCOMPARE(none, (Buttons{false, false, false, false}));
        QCOMPARE(editsWithNone, 0);
        QCOMPARE(countAfterDelete, 2);
        QCOMPARE(afterDelete, (Buttons{false, false, false, false}));
        QCOMPARE(countAfterSecondDelete, 2);
        // The page's working list has 2 actions. The caller's list still has its 1, because the
        // wizard was rejected and nothing was written back.
        QCOMPARE(page.Working().GetCount(), 2);
        QCOMPARE(actions.GetCount(), 1);
    }

    // A new action is selected, and shown at the end of a list longer than the view.
    void newActionIsSelectedAndShown() {
        DesktopScope desktop;
        auto record = std::make_shared<EditRecord>();
        ActionList actions;
        // Twelve actions, more than the list view shows at once, so the new thirteenth row is
        // below the visible area unless the page scrolls to it.
        for (int i = 0; i < 12; ++i) actions.Add(std::make_shared<RecordingAction>(record));
        ActionsPage page(actions, nullptr, false);
        Wizard wizard;
        wizard.AddPage(&page);
        int selected = -1, count = 0;
        bool shown = false;
        Buttons buttons{};
        WhenModal([&](QWidget* modal) {
            QWidget* p = AsWizard(modal)->currentPage();
            auto* list = Find<QListWidget>(p, ActionsPage::kList);
            WhenModal([&](QWidget* selector) {
                Find<QListWidget>(selector, 1011)->setCurrentRow(0);
                Find<QPushButton>(selector, IDOK)->click();
            });
            Find<QPushButton>(p, ActionsPage::kAdd)->click();
            QCoreApplication::processEvents();
            count = list->count();
            // The new action is row 12, the last of 13 counting from 0.
            selected = SelectedListRow(list);
            // True only when the last row's rectangle lies wholly inside the view's visible area.
            shown = list->viewport()->rect().contains(list->visualItemRect(list->item(count - 1)));
            buttons = ButtonsOf(p);
            AsWizard(modal)->reject();
        });
        wizard.Run(nullptr);
        QCOMPARE(count, 13);
        QCOMPARE(selected, 12);
        QVERIFY(shown);
        // On the last row Up is on and Down is off.
        QCOMPARE(buttons, (Buttons{true, true, true, false}));
    }

    // An action of a kind this version does not know is listed in its place: it cannot be edited,
    // not even by a double click, but it moves and is deleted like the others, and Finish keeps it.
    void unknownActionsAreListedMovedAndKept() {
        DesktopScope desktop;
        ActionList actions;
        // "stamp" and "archive" are not known kinds; they are read as placeholders that keep their
        // XML.
        tvtest::ReadAt(actions, L"actions",
                       L"<actions><deletemessage><confirm>true</confirm></deletemessage>"
                       L"<stamp><text>PAID</text></stamp><archive/></actions>");
        ActionsPage page(actions, nullptr, false);
        Wizard wizard;
        wizard.AddPage(&page);
        Buttons onUnknown{};
        QStringList names;
        WhenModal([&](QWidget* modal) {
            QWidget* p = AsWizard(modal)->currentPage();
            auto* list = Find<QListWidget>(p, ActionsPage::kList);
            for (int i = 0; i < page.Working().GetCount(); ++i) names << Q(page.Working().GetAt(i)->GetName(true));
            list->setCurrentRow(1);
            // On an unknown action Edit is off while Delete, Up and Down stay on, since row 1 of 3
            // is neither first nor last.
            onUnknown = ButtonsOf(p);
            // The double click on the unknown action opens nothing, so no desktop call is
            // recorded.
            emit list->doubleClicked(list->model()->index(1, 0));
            // Up moves stamp to row 0, so delete is at row 1 and archive at row 2. Deleting row 2
            // then removes archive, and the written XML keeps stamp with its content ahead of the
            // delete.
            Find<QPushButton>(p, ActionsPage::kUp)->click();
            list->setCurrentRow(2);
            Find<QPushButton>(p, ActionsPage::kDelete)->click();
            AsWizard(modal)->accept();
        });
        QVERIFY(wizard.Run(nullptr) > 0);
        QCOMPARE(names, (QStringList{"Delete Message", "Unknown action stamp: kept, not run",
                                     "Unknown action archive: kept, not run"}));
        QCOMPARE(onUnknown, (Buttons{false, true, true, true}));
        QVERIFY(desktop->calls.empty());
        QCOMPARE(Q(tvtest::Written(actions)),
                 QStringLiteral("<actions><stamp><text>PAID</text></stamp>"
                                "<deletemessage><confirm>true</confirm></deletemessage></actions>"));
    }

    void editGetsTheMailboxesAndOnlyEditableKindsTheButton() {
        DesktopScope desktop;
        auto record = std::make_shared<EditRecord>();
        auto fixed = std::make_shared<EditRecord>();
        ActionList actions;
        actions.Add(std::make_shared<RecordingAction>(record));
        actions.Add(std::make_shared<RecordingAction>(fixed, false));
        ActionEditContext mailboxes{{L"INBOX", L"Archive"}};
        // The mailbox context is passed by pointer; each Edit must receive exactly this object.
        ActionsPage page(actions, &mailboxes, true);
        Wizard wizard;
        wizard.AddPage(&page);
        bool editOnFixed = true;
        WhenModal([&](QWidget* modal) {
            QWidget* p = AsWizard(modal)->currentPage();
            auto* list = Find<QListWidget>(p, ActionsPage::kList);
            // Edit with the page's initial selection, the first row, edits the editable action
            // once.
            Find<QPushButton>(p, ActionsPage::kEdit)->click();
            list->setCurrentRow(1);
            // Selecting the action that is not editable disables the Edit button.
            editOnFixed = Find<QPushButton>(p, ActionsPage::kEdit)->isEnabled();
            // A double click edits also a kind that is not editable.
            emit list->doubleClicked(list->model()->index(1, 0));
            AsWizard(modal)->reject();
        });
        wizard.Run(nullptr);
        QCOMPARE(record->edits, 1);
        QCOMPARE(record->context, &mailboxes);
        QVERIFY(!editOnFixed);
        QCOMPARE(fixed->edits, 1);
        QCOMPARE(fixed->context, &mailboxes);
    }

    void selectorOffersTheMoveOnlyForIMAP_data() {
        QTest::addColumn<bool>("imap");
        QTest::newRow("POP3") << false;
        QTest::newRow("IMAP") << true;
    }
    void selectorOffersTheMoveOnlyForIMAP() {
        QFETCH(bool, imap);
        DesktopScope desktop;
        ActionList actions;
        ActionsPage page(actions, nullptr, imap);
        Wizard wizard;
        wizard.AddPage(&page);
        QStringList kinds;
        int added = -1, addedAfterRefusal = -1;
        WhenModal([&](QWidget* modal) {
            QWidget* p = AsWizard(modal)->currentPage();
            WhenModal([&](QWidget* selector) {
                auto* list = Find<QListWidget>(selector, 1011);
                for (int i = 0; i < list->count(); ++i) kinds << list->item(i)->text();
                // Row 2 is the delete action, whose editor registered below answers No.
                list->setCurrentRow(2);
                Find<QPushButton>(selector, IDOK)->click();
            });
            // The delete action's question is answered No: nothing is added.
            ActionEditors::Register<DeleteMessage>([](DeleteMessage&, EditParent*, const ActionEditContext*) { return false; });
            Find<QPushButton>(p, ActionsPage::kAdd)->click();
            ActionEditors::Unregister(std::type_index(typeid(DeleteMessage)));
            addedAfterRefusal = page.Working().GetCount();
            WhenModal([&](QWidget* selector) {
                auto* list = Find<QListWidget>(selector, 1011);
                // The last kind: the move action for IMAP, another kind for POP3. Its editor
                // accepts, so it is added.
                list->setCurrentRow(list->count() - 1);
                Find<QPushButton>(selector, IDOK)->click();
            });
            Find<QPushButton>(p, ActionsPage::kAdd)->click();
            added = page.Working().GetCount();
            // Finish writes the working list back, leaving exactly the one added action in the
            // caller's list.
            AsWizard(modal)->button(QWizard::FinishButton)->click();
        });
        QVERIFY(wizard.Run(nullptr) > 0);
        // IMAP offers one more kind than POP3, and it is last: the move action.
        QCOMPARE(kinds.size(), imap ? 8 : 7);
        QCOMPARE(kinds.last() == "Move Message", imap);
        QCOMPARE(addedAfterRefusal, 0);
        QCOMPARE(added, 1);
        QCOMPARE(actions.GetCount(), 1);
    }

    void mailboxPageKeepsAChoice() {
        DesktopScope desktop;
        std::int32_t interval = 5;
        std::wstring mailbox = L"sent";
        std::vector<std::wstring> listed{L"INBOX", L"Archive"};
        // A page before the mailbox page lets the test leave and come back, which refills the
        // mailbox list on each visit.
        IntervalPage before(interval);
        // The page holds a pointer to the listed mailboxes, so replacing them before the next
        // visit changes what it shows.
        IMAPMailboxPage page(mailbox, &listed);
        Wizard wizard;
        wizard.AddPage(&before);
        wizard.AddPage(&page);
        QStringList first, refilled;
        QString chosen, afterRefill;
        WhenModal([&](QWidget* modal) {
            QWizard* window = AsWizard(modal);
            Next(window);
            auto* list = On<QComboBox>(window, IMAPMailboxPage::kMailbox);
            first = Entries(list);
            chosen = list->currentText();
            // Index 1 is Archive, which the refill must keep selected even though the list gains
            // Lists.
            list->setCurrentIndex(1);
            // A new check lists other mailboxes: the page shows them, each once, and keeps the choice.
            window->back();
            listed = {L"INBOX", L"Archive", L"Lists"};
            Next(window);
            refilled = Entries(list);
            afterRefill = list->currentText();
            window->back();
            Next(window);
            // Index -1 leaves nothing chosen; at accept the stored mailbox "sent" is kept.
            list->setCurrentIndex(-1);
            window->accept();
        });
        QVERIFY(wizard.Run(nullptr) > 0);
        // The stored mailbox, missing from the server's list, is an entry of its own and chosen.
        QCOMPARE(first, (QStringList{"INBOX", "Archive", "sent"}));
        QCOMPARE(chosen, QString("sent"));
        QCOMPARE(refilled, (QStringList{"INBOX", "Archive", "Lists", "sent"}));
        QCOMPARE(afterRefill, QString("Archive"));
        // No choice at Finish keeps the stored mailbox.
        QCOMPARE(Q(mailbox), QString("sent"));
    }

    void mailboxPageStoresTheChoice() {
        DesktopScope desktop;
        // The stored "inbox" differs from the listed "INBOX" only in case and adds no extra entry;
        // "INBOX" is chosen instead.
        std::wstring mailbox = L"inbox";
        std::vector<std::wstring> listed{L"INBOX", L"Archive"};
        IMAPMailboxPage page(mailbox, &listed);
        Wizard wizard;
        wizard.AddPage(&page);
        QStringList entries;
        QString chosen;
        WhenModal([&](QWidget* modal) {
            auto* list = On<QComboBox>(AsWizard(modal), IMAPMailboxPage::kMailbox);
            entries = Entries(list);
            chosen = list->currentText();
            list->setCurrentIndex(1);
            AsWizard(modal)->accept();
        });
        QVERIFY(wizard.Run(nullptr) > 0);
        QCOMPARE(entries, (QStringList{"INBOX", "Archive"}));
        QCOMPARE(chosen, QString("INBOX"));
        // The choice made on the page replaces the stored mailbox at accept.
        QCOMPARE(Q(mailbox), QString("Archive"));
    }
};

TAVREL_MANAGER_TEST_MAIN(AccountWizardTest)
#include "AccountWizardTest.moc"
