// The IMAP account wizard against the private Dovecot: the mailboxes that the account check lists,
// on the mailbox page and in the move action's dialog however often the check runs, and an account
// made in the wizard, with the keyboard alone as well, that the real service then checks with its
// password exactly as typed.
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/Event.h"
#include "base/Strings.h"
#include "manager/AccountDetailPage.h"
#include "manager/AccountWizard.h"
#include "manager/ActionsPage.h"
#include "manager/IMAPMailboxPage.h"
#include "manager/MessageActionEditors.h"
#include "manager/MoveIMAPMessageDialog.h"
#include "manager/windows/Commands.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "support/DovecotPeer.h"
#include "support/Eventually.h"
#include "support/Keyboard.h"
#include "support/ManagerTest.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QWizard>

#include <algorithm>

using namespace managertest;
using namespace std::chrono_literals;

namespace {

QWizard* AsWizard(QWidget* modal) { return qobject_cast<QWizard*>(modal); }

QStringList Entries(QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

void Type(QWizard* wizard, int id, const std::wstring& text) { SetControlText(FindControl(wizard->currentPage(), id), text); }

// On the name page: names the account and fills in its server and login on the next page.
void FillNameAndDetails(QWizard* wizard, const mailtest::Account& account) {
    Type(wizard, 1006, L"Work");
    wizard->next();
    Type(wizard, AccountDetailPage::kServer, L"localhost");
    Type(wizard, AccountDetailPage::kAccount, ToWide(account.user));
    Type(wizard, AccountDetailPage::kPassword, ToWide(account.password));
    SetChecked(FindControl(wizard->currentPage(), AccountDetailPage::kSecure), true);
}

// On the actions page: adds a move action through the selector, records the folders that its
// dialog offers and moves to `folder`.
void AddMove(QWizard* wizard, QStringList& offered, const QString& folder) {
    WhenModal([&offered, folder](QWidget* selector) {
        auto* kinds = Find<QListWidget>(selector, 1011);
        kinds->setCurrentRow(kinds->count() - 1);
        WhenModal([&offered, folder](QWidget* dialog) {
            auto* list = Find<QComboBox>(dialog, MoveIMAPMessageDialog::kMailbox);
            offered = Entries(list);
            list->setCurrentIndex(list->findText(folder));
            Find<QPushButton>(dialog, IDOK)->click();
        });
        Find<QPushButton>(selector, IDOK)->click();
    });
    Find<QPushButton>(wizard->currentPage(), ActionsPage::kAdd)->click();
}

std::shared_ptr<MoveIMAPMessage> OnlyMove(const AccountQueue& queue) {
    if (queue.Actions().GetCount() != 1) return nullptr;
    return std::dynamic_pointer_cast<MoveIMAPMessage>(queue.Actions().GetAt(0));
}

}  // namespace

class AccountWizardServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        RegisterAccountWizard();
        RegisterMessageActionEditors();
        servicetest::AllowOwnFaultHandlers();
    }

    void init() {
        // A machine key and a data folder of this test's own.
        root_ = std::make_unique<tvtest::TempRoot>();
        std::filesystem::create_directories(root_->Path() / "var/lib");
        std::filesystem::create_directories(root_->Path() / "etc/tavrel");
    }
    void cleanup() { root_.reset(); }

    // Next, Back and Next again check the account twice: the page and the dialog still offer
    // each mailbox once.
    void mailboxesOnceAfterEveryCheck() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        mailtest::CreateMailbox(account, "Archive");
        mailtest::CreateMailbox(account, "Lists");
        auto queue = std::make_shared<IMAPQueue>();
        QStringList first, second, offered;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            FillNameAndDetails(wizard, account);
            wizard->next();
            first = Entries(Find<QComboBox>(wizard->currentPage(), IMAPMailboxPage::kMailbox));
            wizard->back();
            wizard->next();
            auto* list = Find<QComboBox>(wizard->currentPage(), IMAPMailboxPage::kMailbox);
            second = Entries(list);
            list->setCurrentIndex(list->findText("Lists"));
            for (int i = 0; i < 3; ++i) wizard->next();
            AddMove(wizard, offered, "Archive");
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        const QStringList all{"Archive", "INBOX", "Lists"};
        QCOMPARE(Sorted(first), all);
        QCOMPARE(Sorted(second), all);
        QCOMPARE(offered, all);
        QCOMPARE(Q(queue->Mailbox()), QString("Lists"));
        auto move = OnlyMove(*queue);
        QVERIFY(move);
        QCOMPARE(Q(move->Fields().mailbox), QString("Archive"));
        QVERIFY(desktop->Boxes().empty());
    }

    // A move action's folder that the server no longer has is offered beside the listed ones and
    // kept through OK and Finish: the account's setting changes only when the user picks another.
    void moveKeepsAFolderTheServerLacks() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        mailtest::CreateMailbox(account, "Archive");
        auto queue = std::make_shared<IMAPQueue>();
        queue->Actions().Add(std::make_shared<MoveIMAPMessage>(MoveIMAPMessageSettings{L"Old Archive"}));
        QStringList offered;
        QString selected;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            FillNameAndDetails(wizard, account);
            for (int i = 0; i < 4; ++i) wizard->next();
            WhenModal([&](QWidget* dialog) {
                auto* list = Find<QComboBox>(dialog, MoveIMAPMessageDialog::kMailbox);
                offered = Entries(list);
                selected = list->currentText();
                Find<QPushButton>(dialog, IDOK)->click();
            });
            Find<QListWidget>(wizard->currentPage(), ActionsPage::kList)->setCurrentRow(0);
            Find<QPushButton>(wizard->currentPage(), ActionsPage::kEdit)->click();
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(offered, (QStringList{"Archive", "INBOX", "Old Archive"}));
        QCOMPARE(selected, QString("Old Archive"));
        auto move = OnlyMove(*queue);
        QVERIFY(move);
        QCOMPARE(Q(move->Fields().mailbox), QString("Old Archive"));
        QVERIFY(desktop->Boxes().empty());
    }

    // Spaces at both ends of the password: the check passes, the account keeps them, and the
    // service logs in with them and moves the waiting message.
    void serviceLogsInWithThePasswordAsTyped() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount(" spaced pw ");
        mailtest::CreateMailbox(account, "Archive");
        mailtest::Seed(account, "INBOX", mailtest::SampleMessage("wizard-made"));
        auto queue = std::make_shared<IMAPQueue>();
        QStringList offered;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            FillNameAndDetails(wizard, account);
            for (int i = 0; i < 4; ++i) wizard->next();
            AddMove(wizard, offered, "Archive");
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QCOMPARE(Q(queue->Details().password), QString(" spaced pw "));
        QCOMPARE(Q(queue->Mailbox()), QString("INBOX"));
        QVERIFY(OnlyMove(*queue));

        Config config;
        config.GetQueues().Add(queue);
        SaveConfig(config);
        tvtest::TempDir output;
        servicetest::Child service(tvtest::BinaryPath("tavrel-service"), {}, output.Path());
        const auto log = servicetest::LogPath();
        QVERIFY2(servicetest::WaitForText(log, "Running Tavrel in the foreground.", 20s), service.Errors().c_str());
        // Set, not pulsed: the request waits for the service's loop.
        EventCheckMail check;
        check.Set();
        QVERIFY2(servicetest::WaitForText(log, "Finished", 60s), servicetest::ReadFile(log).c_str());
        const std::string text = servicetest::ReadFile(log);
        QVERIFY2(text.find("Error") == std::string::npos, text.c_str());
        QVERIFY2(text.find("Moved message to: Archive") != std::string::npos, text.c_str());
        QVERIFY(tvtest::Eventually([&] { return mailtest::CountOnServer(account, "Archive") == 1u; }, 60s));
    }

    void newAccountWithTheKeyboardAlone() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount(" spaced pw ");
        mailtest::CreateMailbox(account, "Archive");
        mailtest::CreateMailbox(account, "Lists");
        auto queue = std::make_shared<IMAPQueue>();
        QList<int> pages;
        WhenModal([&](QWidget* modal) {
            QWizard* wizard = AsWizard(modal);
            auto page = [&] { pages << wizard->currentId(); };
            QApplication::setActiveWindow(wizard);
            QVERIFY(QTest::qWaitForWindowActive(wizard));
            TypeKeys("Work");
            Press(Qt::Key_Return);
            page();
            Press(Qt::Key_M, Qt::AltModifier);
            TypeKeys("localhost");
            Press(Qt::Key_A, Qt::AltModifier);
            TypeKeys(Q(ToWide(account.user)));
            Press(Qt::Key_P, Qt::AltModifier);
            TypeKeys(" spaced pw ");
            Press(Qt::Key_Tab);
            Press(Qt::Key_Space);
            // Next: the account check runs behind its progress window.
            Press(Qt::Key_N, Qt::AltModifier);
            page();
            // The mailbox list has the focus; a letter picks the entry it starts.
            TypeKeys("L");
            Press(Qt::Key_Return);
            page();
            Press(Qt::Key_C, Qt::AltModifier);
            Press(Qt::Key_A, Qt::ControlModifier);
            TypeKeys("30");
            Press(Qt::Key_Return);
            page();
            Press(Qt::Key_A, Qt::AltModifier);
            Press(Qt::Key_N, Qt::AltModifier);
            page();
            // Add: the move action, the last kind, then its folder. The wizard stays up behind both.
            WhenModal(
                [&](QWidget*) {
                    Press(Qt::Key_End);
                    WhenModal(
                        [&](QWidget*) {
                            TypeKeys("A");
                            Press(Qt::Key_Return);
                        },
                        wizard);
                    Press(Qt::Key_Return);
                },
                wizard);
            Press(Qt::Key_A, Qt::AltModifier);
            // Enter finishes.
            Press(Qt::Key_Return);
        });
        QVERIFY(queue->RunWizard(nullptr));
        // Each key that should go on did: details, mailbox, interval, rules, actions.
        QCOMPARE(pages, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(Q(queue->Name()), QString("Work"));
        QCOMPARE(Q(queue->Details().server), QString("localhost"));
        QCOMPARE(queue->Details().account, ToWide(account.user));
        QCOMPARE(Q(queue->Details().password), QString(" spaced pw "));
        QVERIFY(queue->Details().secure);
        QCOMPARE(Q(queue->Mailbox()), QString("Lists"));
        QCOMPARE(queue->Interval(), 30);
        QVERIFY(queue->GetRules().Enabled());
        auto move = OnlyMove(*queue);
        QVERIFY(move);
        QCOMPARE(Q(move->Fields().mailbox), QString("Archive"));
        QVERIFY(desktop->Boxes().empty());
    }

private:
    std::unique_ptr<tvtest::TempRoot> root_;
};

TAVREL_MANAGER_TEST_MAIN(AccountWizardServerTest)
#include "AccountWizardServerTest.moc"
