// The wizard: Next validates the page being left, Back removes its messages and keeps what was
// typed, Finish writes the pages shown (all or none), Cancel writes nothing. The same control id
// on two pages names two controls.
#include "base/Exception.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/PropertySheetPage.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/Wizard.h"
#include "support/FailingTransfer.h"
#include "support/ManagerTest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QWizard>

using namespace managertest;

namespace {

// Template ids that initTestCase registers once for the whole run; each page is constructed from
// one of them.
constexpr int kNameTemplate = 9301;
constexpr int kIntervalTemplate = 9302;
constexpr int kFlagTemplate = 9303;

// The defaults ("old", 10, false) are what the tests compare against to tell whether Finish or
// Cancel wrote anything back.
struct Account {
    std::wstring name = L"old";
    std::int32_t interval = 10;
    bool flag = false;
};

// A page that checks its input on Next, as the account wizard's pages do.
class CheckedPage : public PropertySheetPage {
public:
    using PropertySheetPage::PropertySheetPage;
    int activations = 0;
    int backs = 0;
    // Next runs the page's validators against its own window; activations and backs only count
    // notifications for the asserts, and the return value is always 0.
    std::intptr_t OnNotify(int code) override {
        if (code == PSN_WIZNEXT) Validate(GetPageWindow());
        if (code == PSN_SETACTIVE) ++activations;
        if (code == PSN_WIZBACK) ++backs;
        return 0;
    }
};

// Holds the account by reference, so the Account must outlive Pages. Pages run in the order they
// are added, and the first page's title becomes the wizard caption the test checks.
struct Pages {
    Account& account;
    CheckedPage name{kNameTemplate, L"POP3 Queue Wizard"};
    CheckedPage interval{kIntervalTemplate, L""};
    CheckedPage flag{kFlagTemplate, L""};
    Wizard wizard;

    explicit Pages(Account& bound) : account(bound) {
        // The name and interval pages both bind control id 1006, each to a different Account
        // field; Field must therefore search a specific page's window.
        name.AddDataTransfer(MakeDataTransfer(&account.name, 1006));
        name.AddValidator(std::make_shared<NotBlankValidator>(1006, &name, L"Enter a name."));
        interval.AddDataTransfer(MakeDataTransfer(&account.interval, 1006));
        // The test uses both sides of this range: 0 is rejected, and 1440, the upper bound, is
        // accepted.
        interval.AddValidator(
            std::make_shared<NumberRangeValidator>(1006, &interval, L"Interval must be between 1 and 1440 minutes.", 1, 1440));
        flag.AddDataTransfer(MakeDataTransfer(&account.flag, 1010));
        wizard.AddPage(&name);
        wizard.AddPage(&interval);
        wizard.AddPage(&flag);
    }
};

// Looks up 1006 inside the given page's window only, so the same id gives a different control on
// each page.
QLineEdit* Field(CheckedPage& page) { return Find<QLineEdit>(page.GetPageWindow(), 1006); }

}  // namespace

class WizardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        DialogTemplates::Register(kNameTemplate, [](TemplateBuilder& b) {
            auto group = b.Group(L"Account");
            group.Label(L"Name:", 1006);
            group.Edit(1006);
        });
        DialogTemplates::Register(kIntervalTemplate, [](TemplateBuilder& b) {
            auto group = b.Group(L"Interval");
            group.Label(L"&Checking interval (in minutes)", 1006);
            group.Edit(1006);
        });
        DialogTemplates::Register(kFlagTemplate, [](TemplateBuilder& b) { b.CheckBox(1010, L"&Apply"); });
    }

    void nextBackAndFinish() {
        DesktopScope desktop;
        Account account;
        Pages pages(account);
        // base is the height before any message; the test expects one shown message to add 20 to
        // it, and Back to restore it.
        int base = 0, afterFailure = 0, pageAfterFailure = -1, afterBack = 0;
        QString caption;
        std::vector<std::wstring> nameMessages;
        bool intervalPageOwnsItsField = false;
        QString keptAfterBack;
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            caption = window->windowTitle();
            base = window->height();
            // Blank text fails NotBlankValidator, so Next leaves the wizard on page 0 with one
            // message.
            Field(pages.name)->setText(QStringLiteral("  "));
            window->next();
            pageAfterFailure = window->currentId();
            afterFailure = window->height();
            nameMessages = pages.name.ShownMessages();
            // The spaces around "Work" are expected to be trimmed by the time Finish writes the
            // name.
            Field(pages.name)->setText(QStringLiteral(" Work "));
            window->next();
            // The page's own 1006, not the name page's.
            intervalPageOwnsItsField = Field(pages.interval) != Field(pages.name) &&
                                       Field(pages.interval)->text() == QStringLiteral("10");
            Field(pages.interval)->setText(QStringLiteral("0"));
            window->next();
            // Back from the interval page while its message is shown counts interval.backs once
            // and is expected to remove the message.
            window->back();
            afterBack = window->height();
            // Returning to the interval page shows the "0" typed before, not the account's 10.
            window->next();
            keptAfterBack = Field(pages.interval)->text();
            Field(pages.interval)->setText(QStringLiteral("1440"));
            window->next();
            // Back from the flag page makes flag.backs 1; the Next button then returns to it
            // before Finish.
            window->back();
            window->button(QWizard::NextButton)->click();
            Find<QCheckBox>(pages.flag.GetPageWindow(), 1010)->setChecked(true);
            window->button(QWizard::FinishButton)->click();
        });
        QCOMPARE(pages.wizard.Run(nullptr), std::intptr_t{1});
        QCOMPARE(caption, QStringLiteral("POP3 Queue Wizard"));
        QCOMPARE(pageAfterFailure, 0);
        QCOMPARE(afterFailure, base + 20);
        QCOMPARE(nameMessages.size(), std::size_t{1});
        QVERIFY(intervalPageOwnsItsField);
        // Back removed the interval page's message and gave the height back.
        QCOMPARE(afterBack, base);
        QCOMPARE(keptAfterBack, QStringLiteral("0"));
        QCOMPARE(Q(account.name), QStringLiteral("Work"));
        QCOMPARE(account.interval, 1440);
        QVERIFY(account.flag);
        QCOMPARE(pages.interval.backs, 1);
        QCOMPARE(pages.flag.backs, 1);
        QVERIFY(desktop->Boxes().empty());
    }

    // flag starts true, so if Finish wrote back the never-shown flag page's unchecked box, the
    // flag would turn false; likewise interval must stay 10.
    void finishWritesOnlyShownPages() {
        DesktopScope desktop;
        Account account;
        account.flag = true;
        Pages pages(account);
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            Field(pages.name)->setText(QStringLiteral("Shown"));
            // Finish from the first page: the later pages were never shown.
            window->accept();
        });
        QCOMPARE(pages.wizard.Run(nullptr), std::intptr_t{1});
        QCOMPARE(Q(account.name), QStringLiteral("Shown"));
        QCOMPARE(account.interval, 10);
        QVERIFY(account.flag);
    }

    // Escape after a successful Next must still leave Run returning 0 and the name unchanged.
    void cancelWritesNothing() {
        DesktopScope desktop;
        Account account;
        Pages pages(account);
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            Field(pages.name)->setText(QStringLiteral("Changed"));
            window->next();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QCOMPARE(pages.wizard.Run(nullptr), std::intptr_t{0});
        QCOMPARE(Q(account.name), QStringLiteral("old"));
    }

    void finishIsAllOrNothing() {
        DesktopScope desktop;
        Account account;
        Pages pages(account);
        // Added after the interval page's own transfer, so the write pass throws after the name
        // page and the interval field have been handled.
        pages.interval.AddDataTransfer(std::make_shared<FailingTransfer>(Exception(L"cannot write")));
        bool openAfterFailure = false;
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            Field(pages.name)->setText(QStringLiteral("Changed"));
            window->next();
            Field(pages.interval)->setText(QStringLiteral("30"));
            // The failing write is expected to leave the wizard open, show the exception text in
            // one box, and roll both fields back to their old values.
            window->accept();
            openAfterFailure = window->isVisible();
            // The wizard is still open after the failed Finish, so reject ends Run, which then
            // returns 0.
            window->reject();
        });
        QCOMPARE(pages.wizard.Run(nullptr), std::intptr_t{0});
        QVERIFY(openAfterFailure);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        QCOMPARE(Q(desktop->Boxes()[0].text), QStringLiteral("cannot write"));
        QCOMPARE(Q(account.name), QStringLiteral("old"));
        QCOMPARE(account.interval, 10);
    }

    void helpGoesToTheCurrentPage() {
        DesktopScope desktop;
        Account account;
        Pages pages(account);
        struct HelpPage : CheckedPage {
            using CheckedPage::CheckedPage;
            int helps = 0;
            std::intptr_t OnNotify(int code) override {
                if (code == PSN_HELP) ++helps;
                return CheckedPage::OnNotify(code);
            }
        } help(kFlagTemplate, L"");
        // A separate wizard with only the help page, so every help notification can only reach
        // that page.
        Wizard wizard;
        wizard.AddPage(&help);
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            window->button(QWizard::HelpButton)->click();
            // The Help button and F1 should each deliver PSN_HELP to the current page, giving
            // helps == 2.
            QTest::keyClick(window, Qt::Key_F1);
            window->reject();
        });
        wizard.Run(nullptr);
        QCOMPARE(help.helps, 2);
    }
};

TAVREL_MANAGER_TEST_MAIN(WizardTest)
#include "WizardTest.moc"
