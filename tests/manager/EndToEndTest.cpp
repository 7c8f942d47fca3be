// The manager end to end, as a person uses it: the application object and its main window in this
// process, the real service under a private root and the real Dovecot; only message boxes and file
// dialogs are scripted. An IMAP account made through the selector and the wizard (account check,
// mailbox, a rule, a move action) is taken up by the service, its message is moved on the server,
// and once the account is deleted the service checks it no more. Once with the mouse and typed
// texts, once by keyboard alone.
#include "common/Event.h"
#include "base/Strings.h"
#include "manager/AccountDetailPage.h"
#include "manager/ActionsPage.h"
#include "manager/IMAPMailboxPage.h"
#include "manager/ManagerApp.h"
#include "manager/MoveIMAPMessageDialog.h"
#include "manager/NamePage.h"
#include "manager/ObjectSelector.h"
#include "manager/RuleControl.h"
#include "manager/RulesControl.h"
#include "manager/RulesPage.h"
#include "manager/windows/Application.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Control.h"
#include "manager/windows/Controls.h"
#include "service/accounts/IMAPQueue.h"
#include "support/DovecotPeer.h"
#include "support/Keyboard.h"
#include "support/ManagerTest.h"
#include "support/ServiceScope.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QWizard>

#include <functional>
#include <memory>

using namespace managertest;
using namespace std::chrono_literals;

namespace {

constexpr int kWait = 60000;

// What the new account is made of.
struct AccountPlan {
    QString name;
    mailtest::Account login;
    QString subjectPart;  // the rule: the subject contains it
    QString target;       // the move action's mailbox
};

// The manager as its program runs it, without the user check and the single-instance lock.
class Manager {
public:
    Manager() : app_(std::make_unique<ManagerApp>()) {}
    ~Manager() {
        // A failed test still ends the window, and its quit is taken by a loop of its own.
        if (Frame().GetHwnd()) {
            Frame().Destroy();
            Quit();
        }
    }

    MainFrame& Frame() { return app_->GetMainFrame(); }
    QMainWindow* Window() { return static_cast<QMainWindow*>(Frame().GetHwnd()); }
    QString Status() { return Q(Frame().GetStatusBar().GetText()); }
    QAbstractItemView* Accounts() {
        return qobject_cast<QAbstractItemView*>(Window()->centralWidget()->findChild<QWidget*>("accounts"));
    }
    // The accounts the list shows: its rows are drawn from the accounts held in memory.
    QStringList AccountNames() {
        QStringList names;
        auto& queues = Frame().GetConfig().GetQueues();
        for (int i = 0; i < queues.GetCount(); ++i) names << Q(queues.GetQueue(i)->GetAccountName());
        if (Accounts()->model()->rowCount() != names.size()) names << QStringLiteral("(rows differ)");
        return names;
    }
    QStringList Log() {
        auto* list = qobject_cast<QListWidget*>(Frame().GetLogView().GetHwnd());
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Lines of the log view that hold `text`.
    qsizetype Lines(const QString& text) { return Log().filter(text).size(); }

    QWidget* ToolButton(int id) {
        auto* bar = Window()->findChild<QToolBar*>();
        for (QAction* action : bar->actions())
            if (action->data().toInt() == id) return bar->widgetForAction(action);
        qWarning("no tool button %d", id);
        return nullptr;
    }
    QAction* MenuItem(int id) {
        for (QAction* title : Window()->menuBar()->actions())
            for (QAction* item : title->menu()->actions())
                if (!item->isSeparator() && item->data().toInt() == id) return item;
        qWarning("no menu item %d", id);
        return nullptr;
    }

    // Runs the program's event loop, `steps` first inside it, until the window's quit ends it; the
    // quit is taken by this loop: left to run outside one, it would end the next dialog's at once.
    int Quit(const std::function<void()>& steps = {}) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        if (steps) QTimer::singleShot(0, &guard, steps);
        return app_->RunMessageLoop();
    }

private:
    std::unique_ptr<ManagerApp> app_;
};

// The two ways through the manager: each step as the mouse or the keyboard takes it.

class Driver {
public:
    virtual ~Driver() = default;
    virtual void Start(Manager&) {}
    virtual void Resume(Manager&) = 0;
    virtual void NewAccount(Manager&) = 0;
    // Steps through the selector's list to the IMAP kind and chooses it.
    virtual void ChooseImap(QWidget* selector) = 0;
    virtual void FillWizard(QWizard* wizard, const AccountPlan& account) = 0;
    virtual void CheckNow(Manager&) = 0;
    virtual void DeleteAccount(Manager&, int row) = 0;
    virtual void Exit(Manager&) = 0;
};

// The mouse on buttons, menu items and lists; texts set into their fields.
class MouseDriver : public Driver {
public:
    void Resume(Manager& m) override { Click(m.ToolButton(MainFrame::kResume)); }
    void NewAccount(Manager& m) override { Click(m.ToolButton(MainFrame::kNewAccount)); }
    void ChooseImap(QWidget* selector) override {
        auto* list = Find<QListWidget>(selector, ObjectSelector::kList);
        const QRect row = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        Click(Find<QPushButton>(selector, IDOK));
    }
    void FillWizard(QWizard* wizard, const AccountPlan& account) override {
        Edit(wizard, NamePage::kName)->setText(account.name);
        Next(wizard);
        Edit(wizard, AccountDetailPage::kServer)->setText("localhost");
        Edit(wizard, AccountDetailPage::kAccount)->setText(QString::fromStdString(account.login.user));
        Edit(wizard, AccountDetailPage::kPassword)->setText(QString::fromStdString(account.login.password));
        Tick(Find<QCheckBox>(wizard->currentPage(), AccountDetailPage::kSecure));
        // The account check runs here, behind its progress dialog.
        Next(wizard);
        auto* mailbox = Find<QComboBox>(wizard->currentPage(), IMAPMailboxPage::kMailbox);
        mailbox->setCurrentIndex(mailbox->findText("INBOX"));
        Next(wizard);
        Next(wizard);
        QWidget* page = wizard->currentPage();
        Tick(Find<QCheckBox>(page, RulesPage::kApply));
        Click(Find<QPushButton>(page, RulesPage::kAddRule));
        auto* editor = GetControl<RulesControl>(page, RulesPage::kEditor);
        QCOMPARE(editor->GetRowCount(), 1u);
        RuleControl* rule = editor->GetRow(0);
        rule->GetFieldList()->setCurrentText("Subject");
        rule->GetComparisonEdit()->setText(account.subjectPart);
        Next(wizard);
        page = wizard->currentPage();
        WhenModal([target = account.target](QWidget* selector) {
            auto* kinds = Find<QListWidget>(selector, ObjectSelector::kList);
            kinds->setCurrentRow(kinds->count() - 1);
            WhenModal([target](QWidget* dialog) {
                auto* list = Find<QComboBox>(dialog, MoveIMAPMessageDialog::kMailbox);
                list->setCurrentIndex(list->findText(target));
                Click(Find<QPushButton>(dialog, IDOK));
            });
            Click(Find<QPushButton>(selector, IDOK));
        });
        Click(Find<QPushButton>(page, ActionsPage::kAdd));
        Click(wizard->button(QWizard::FinishButton));
    }
    void CheckNow(Manager& m) override { Click(m.ToolButton(MainFrame::kCheckNow)); }
    void DeleteAccount(Manager& m, int row) override {
        QAbstractItemView* list = m.Accounts();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        Click(m.ToolButton(MainFrame::kDeleteAccount));
    }
    void Exit(Manager& m) override { m.MenuItem(MainFrame::kExit)->trigger(); }

private:
    static void Click(QWidget* button) {
        if (button) QTest::mouseClick(button, Qt::LeftButton);
    }
    // A check box takes clicks on its box and its text only, not on the rest of its width.
    static void Tick(QCheckBox* box) {
        if (box) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    static QLineEdit* Edit(QWizard* wizard, int id) { return Find<QLineEdit>(wizard->currentPage(), id); }
    static void Next(QWizard* wizard) { Click(wizard->button(QWizard::NextButton)); }
};

// Keys alone: menu, label and button mnemonics, Tab, arrows, typing and Enter.
class KeyboardDriver : public Driver {
public:
    void Start(Manager& m) override {
        QApplication::setActiveWindow(m.Window());
        QVERIFY(QTest::qWaitForWindowActive(m.Window()));
    }
    void Resume(Manager&) override { ChooseMenuItem(Qt::Key_C, Qt::Key_R); }
    void NewAccount(Manager&) override { ChooseMenuItem(Qt::Key_A, Qt::Key_N); }
    void ChooseImap(QWidget* selector) override {
        Press(Qt::Key_End);
        QCOMPARE(Find<QListWidget>(selector, ObjectSelector::kList)->currentRow(), 1);
        Press(Qt::Key_Return);
    }
    void FillWizard(QWizard* wizard, const AccountPlan& account) override {
        TypeKeys(account.name);
        Press(Qt::Key_Return);

        QWidget* page = wizard->currentPage();
        Press(Qt::Key_M, Qt::AltModifier);
        TypeKeys("localhost");
        Press(Qt::Key_A, Qt::AltModifier);
        TypeKeys(QString::fromStdString(account.login.user));
        Press(Qt::Key_P, Qt::AltModifier);
        TypeKeys(QString::fromStdString(account.login.password));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        QVERIFY(Find<QCheckBox>(page, AccountDetailPage::kSecure)->isChecked());
        // The account check runs here, behind its progress dialog.
        Press(Qt::Key_Return);

        page = wizard->currentPage();
        QCOMPARE(Find<QComboBox>(page, IMAPMailboxPage::kMailbox)->currentText(), QStringLiteral("INBOX"));
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);

        page = wizard->currentPage();
        Press(Qt::Key_A, Qt::AltModifier);
        QVERIFY(Find<QCheckBox>(page, RulesPage::kApply)->isChecked());
        auto* editor = GetControl<RulesControl>(page, RulesPage::kEditor);
        Press(Qt::Key_R, Qt::AltModifier);
        QCOMPARE(editor->GetRowCount(), 1u);
        RuleControl* rule = editor->GetRow(0);
        QVERIFY(TabTo(rule->GetFieldList()));
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        QCOMPARE(rule->GetFieldList()->currentText(), QStringLiteral("Subject"));
        Press(Qt::Key_Tab);
        QCOMPARE(rule->GetTestList()->currentText(), QStringLiteral("Contains"));
        Press(Qt::Key_Tab);
        TypeKeys(account.subjectPart);
        Press(Qt::Key_Return);

        // Add: the move action, the last kind, then its folder; the wizard stays up behind both.
        page = wizard->currentPage();
        WhenModal(
            [wizard, target = account.target](QWidget*) {
                Press(Qt::Key_End);
                WhenModal(
                    [target](QWidget* dialog) {
                        auto* list = Find<QComboBox>(dialog, MoveIMAPMessageDialog::kMailbox);
                        TypeKeys(target.left(1));
                        QCOMPARE(list->currentText(), target);
                        Press(Qt::Key_Return);
                    },
                    wizard);
                Press(Qt::Key_Return);
            },
            wizard);
        Press(Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(Find<QListWidget>(page, ActionsPage::kList)->count(), 1);
        // Enter finishes.
        Press(Qt::Key_Return);
    }
    void CheckNow(Manager&) override { ChooseMenuItem(Qt::Key_C, Qt::Key_C); }
    void DeleteAccount(Manager& m, int row) override {
        QAbstractItemView* list = m.Accounts();
        QVERIFY(TabTo(list));
        Press(Qt::Key_Home);
        for (int i = 0; i < row; ++i) Press(Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), row);
        ChooseMenuItem(Qt::Key_A, Qt::Key_D);
    }
    void Exit(Manager&) override { ChooseMenuItem(Qt::Key_F, Qt::Key_X); }
};

// Check Now is a pulse: it reaches the service only while the service waits for it.
bool ServiceWaitsForChecks() { return servicetest::WaitForWaiters(EventCheckMail(), 1, 60s); }

}  // namespace

// This program makes the manager's own application object, so it has its own main.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init() { servicetest::AllowOwnFaultHandlers(); }

    void accountFromWizardToServiceAndGone_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }

    void accountFromWizardToServiceAndGone() {
        QFETCH(bool, keyboard);
        std::unique_ptr<Driver> driver;
        if (keyboard) driver = std::make_unique<KeyboardDriver>();
        else driver = std::make_unique<MouseDriver>();

        tvtest::TempRoot root;
        std::filesystem::create_directories(root.Path() / "var/lib");
        DesktopScope desktop;
        ServiceScope service;

        const AccountPlan account{"Dovecot", mailtest::NewAccount(), "e2e-move", "Archive"};
        mailtest::CreateMailbox(account.login, account.target.toStdString());
        // An account that stays: its checks show that the service still checks, and that the
        // deletion takes the account shown, not the first.
        const auto other = mailtest::NewAccount();
        {
            Config config;
            auto queue = std::make_shared<IMAPQueue>();
            queue->Name() = L"Other";
            queue->Details() = {L"localhost", ToWide(other.user), ToWide(other.password), true};
            config.GetQueues().Add(queue);
            SaveConfig(config);
        }

        Manager m;
        driver->Start(m);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(m.AccountNames(), QStringList{"Other"});
        QCOMPARE(m.Status(), QStringLiteral("Service is stopped."));
        driver->Resume(m);
        QTRY_COMPARE_WITH_TIMEOUT(m.Status(), QStringLiteral("Service is running."), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m.Lines("Connected to Tavrel service") == 1, kWait);
        QCOMPARE(m.Lines(" Updating configuration"), 0);

        // New Account: the selector, then the wizard, each window opening inside the last one's loop.
        bool wizardSeen = false;
        WhenModal([&](QWidget* selector) {
            QCOMPARE(selector->windowTitle(), QStringLiteral("Select Queue Type"));
            WhenModal([&](QWidget* modal) {
                auto* wizard = qobject_cast<QWizard*>(modal);
                QVERIFY(wizard);
                wizardSeen = true;
                QCOMPARE(wizard->windowTitle(), QStringLiteral("IMAP Queue Wizard"));
                driver->FillWizard(wizard, account);
                if (QTest::currentTestFailed()) wizard->reject();
            }, selector);
            driver->ChooseImap(selector);
        });
        driver->NewAccount(m);
        QTRY_VERIFY(wizardSeen);
        QTRY_COMPARE_WITH_TIMEOUT(m.AccountNames(), (QStringList{"Other", "Dovecot"}), kWait);
        QVERIFY2(desktop->Boxes().empty(), desktop->Boxes().empty() ? "" : ToNarrow(desktop->Boxes()[0].text).c_str());

        // The service reads the saved configuration.
        QTRY_COMPARE_WITH_TIMEOUT(m.Lines(" Updating configuration"), qsizetype{1}, kWait);
        Config saved;
        saved.Load();
        QCOMPARE(saved.GetQueues().GetCount(), 2);

        mailtest::Seed(account.login, "INBOX", mailtest::SampleMessage("e2e-move-1"));
        QVERIFY(ServiceWaitsForChecks());
        driver->CheckNow(m);
        QTRY_COMPARE_WITH_TIMEOUT(m.Lines("Processing message Test e2e-move-1 from Sender"), qsizetype{1}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m.Log().filter(QRegularExpression(" Finished$")).size() >= 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(mailtest::CountOnServer(account.login, "Archive"), 1u, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(mailtest::CountOnServer(account.login, "INBOX"), 0u, kWait);

        // Delete Account, answered Yes: the second row goes, and with it the service's checks of it.
        driver->DeleteAccount(m, 1);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        QCOMPARE(Q(desktop->Boxes()[0].text), QStringLiteral("Are you sure you want to delete this account?"));
        QCOMPARE(m.AccountNames(), QStringList{"Other"});
        QTRY_COMPARE_WITH_TIMEOUT(m.Lines(" Updating configuration"), qsizetype{2}, kWait);
        const qsizetype checksOfDeleted = m.Lines("Connecting to account Dovecot on server");
        const qsizetype checksOfOther = m.Lines("Connecting to account Other on server");
        QVERIFY(checksOfDeleted >= 1);

        mailtest::Seed(account.login, "INBOX", mailtest::SampleMessage("e2e-move-2"));
        QVERIFY(ServiceWaitsForChecks());
        driver->CheckNow(m);
        QTRY_VERIFY_WITH_TIMEOUT(m.Lines("Connecting to account Other on server") > checksOfOther, kWait);
        // The only account left ends the check.
        QTRY_VERIFY_WITH_TIMEOUT(m.Log().last().endsWith(" Finished"), kWait);
        QCOMPARE(m.Lines("Connecting to account Dovecot on server"), checksOfDeleted);
        QCOMPARE(m.Lines("Processing message"), qsizetype{1});
        QCOMPARE(mailtest::CountOnServer(account.login, "INBOX"), 1u);
        QCOMPARE(mailtest::CountOnServer(account.login, "Archive"), 1u);

        // Exit from inside the event loop, where the program chooses it.
        QCOMPARE(m.Quit([&] { driver->Exit(m); }), 0);
        QVERIFY(!m.Frame().GetHwnd());
    }
};

int main(int argc, char** argv) {
    Application application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    EndToEndTest tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "EndToEndTest.moc"
