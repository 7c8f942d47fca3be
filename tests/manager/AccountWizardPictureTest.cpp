// Pictures of the account wizard as a real X server draws them (run under Xvfb): every page of a
// POP3 and of an IMAP account (checked against the private Dovecot), and the details page with
// both of its messages, and with a refused login's message over its detail.
#include "common/actions/ActionList.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionSound.h"
#include "base/Strings.h"
#include "manager/AccountWizard.h"
#include "manager/ActionsPage.h"
#include "manager/windows/Wizard.h"
#include "manager/windows/NotificationControl.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/DovecotPeer.h"
#include "support/ManagerTest.h"
#include "support/XmlTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QWizard>

#include <algorithm>

using namespace managertest;

namespace {

// Samples the middle column of the saved picture and counts pixels of exactly this colour; 30 or
// more means a strip of that colour crosses the centre. A file that cannot be read gives a null
// image of height 0, and so false.
bool HasStripColour(const QString& path) {
    const QImage image(path);
    int strip = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() / 2, y) == QColor(0xFF, 0xC0, 0xC0)) ++strip;
    return strip >= 30;
}

}  // namespace

// A Qt Test object: each private slot is a test, initTestCase runs once before all of them, and
// everyPage_data supplies the rows for everyPage.
class AccountWizardPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterAccountWizard(); }

    void everyPage_data() {
        QTest::addColumn<bool>("imap");
        QTest::newRow("pop3") << false;
        QTest::newRow("imap") << true;
    }
    void everyPage() {
        QFETCH(bool, imap);
        DesktopScope desktop;
        std::shared_ptr<AccountQueue> queue;
        if (imap) queue = std::make_shared<IMAPQueue>();
        else queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Home";
        // POP3 keeps these details; IMAP replaces them below with a real account on the Dovecot
        // peer.
        queue->Details() = {L"mail.example.com", L"jo", L"secret", true};
        if (imap) {
            // The IMAP account's check must pass to reach the pages after the details.
            const auto account = mailtest::NewAccount();
            mailtest::CreateMailbox(account, "Archive");
            queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        }
        // Three actions, so that the actions page shows a filled list.
        queue->Actions().Add(std::make_shared<PrintBody>());
        queue->Actions().Add(std::make_shared<Sound>());
        queue->Actions().Add(std::make_shared<ActionList>());
        QStringList pictures;
        // RunWizard blocks while the wizard is modal; this callback receives it, saves each page
        // and steps forward with next().
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            // The IMAP wizard has one page more than the POP3 one.
            const int pages = imap ? 6 : 5;
            for (int i = 0; i < pages; ++i) {
                // The 150 ms wait lets the page lay itself out and paint before its picture is
                // saved.
                QTest::qWait(150);
                pictures << SavePicture(wizard, QString("account-wizard-%1-page%2").arg(imap ? "imap" : "pop3").arg(i + 1));
                wizard->next();
            }
            // Rejecting after the last picture makes RunWizard return false, as the check below
            // expects.
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QCOMPARE(pictures.size(), imap ? 6 : 5);
        for (const QString& path : pictures) QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        // The wizard keeps its size from page to page.
        for (const QString& path : pictures) QCOMPARE(QImage(path).size(), QImage(pictures.front()).size());
    }

    // Stored rules on the rules page at the wizard's first size: each comparison text shows whole,
    // the stored addresses included.
    void rulesPage() {
        DesktopScope desktop;
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Orders";
        queue->Details() = {L"mail.example.com", L"orders", L"secret", true};
        // Three stored rules, each with a long comparison text, are read from XML into the queue's
        // rules.
        tvtest::ReadAt(queue->GetRules(), L"rules",
                       L"<rules><enabled>true</enabled><allmustbetrue>any</allmustbetrue>"
                       L"<ruleemailaddress><headerfield>From</headerfield><ruletest>Is equal to</ruletest>"
                       L"<comparisontext>invoices@northwind-supplies.example</comparisontext></ruleemailaddress>"
                       L"<ruleheader><headerfield>Subject</headerfield><ruletest>Does not contain</ruletest>"
                       L"<comparisontext>Out of office: automatic reply</comparisontext></ruleheader>"
                       L"<rulebody><ruletest>Begins with</ruletest><comparisontext>Please find attached</comparisontext></rulebody>"
                       L"</rules>");
        QString path;
        QStringList cut;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            // Three next() calls from the first page reach the rules page.
            for (int i = 0; i < 3; ++i) wizard->next();
            QTest::qWait(150);
            path = SavePicture(wizard, "account-wizard-rules");
            for (auto* edit : wizard->currentPage()->findChildren<QLineEdit*>()) {
                // Hidden edits and empty edits are skipped, since neither can show a cut text.
                if (!edit->isVisible() || edit->text().isEmpty()) continue;
                // The text's width, the frame and the edit's own margins.
                const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 12;
                // Every edit that is too narrow is recorded with its text, width and needed width,
                // so the failure message names all of them.
                if (edit->width() < needed) cut << QString("%1 (%2 < %3)").arg(edit->text()).arg(edit->width()).arg(needed);
            }
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // An action of a kind this version does not know, selected: listed in its place, not editable.
    void actionsPageWithAnUnknownAction() {
        DesktopScope desktop;
        ActionList actions;
        tvtest::ReadAt(actions, L"actions",
                       L"<actions><printbody><printername>Office</printername></printbody>"
                       L"<stamp><text>PAID</text></stamp><playsound><path>/x.wav</path></playsound></actions>");
        // The page goes into a bare Wizard of its own, with no account, so it is the only page
        // shown.
        ActionsPage page(actions, nullptr, false);
        Wizard wizard;
        wizard.AddPage(&page);
        QString path;
        bool editable = true;
        WhenModal([&](QWidget* modal) {
            auto* wizardWindow = qobject_cast<QWizard*>(modal);
            // Controls are found by object names made from the page's numbers kList and kEdit; row
            // 1 is the second listed action.
            auto* list = wizardWindow->currentPage()->findChild<QListWidget*>(QString::number(ActionsPage::kList));
            list->setCurrentRow(1);
            // Read right after the selection changes: the edit control must be disabled for that
            // action.
            editable = wizardWindow->currentPage()->findChild<QWidget*>(QString::number(ActionsPage::kEdit))->isEnabled();
            QTest::qWait(150);
            path = SavePicture(wizardWindow, "account-wizard-unknown-action");
            wizardWindow->reject();
        });
        // Run blocks until the callback rejects the wizard.
        wizard.Run(nullptr);
        QVERIFY(!editable);
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void detailsWithTwoMessages() {
        DesktopScope desktop;
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Home";
        QString path;
        // The queue has no details, so the details page starts with empty fields; the widgets
        // whose titles start with "Enter the" are counted, and two are expected.
        int shown = 0;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            wizard->next();
            // The first next() reaches the details page; the second, made with empty fields, is
            // expected to leave the messages on the current page, where they are counted.
            wizard->next();
            QTest::qWait(150);
            for (auto* strip : wizard->currentPage()->findChildren<QWidget*>())
                if (strip->windowTitle().startsWith("Enter the")) ++shown;
            path = SavePicture(wizard, "account-wizard-details-two-messages");
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QCOMPARE(shown, 2);
        QVERIFY(HasStripColour(path));
    }

    void imapDetailsAfterARefusedLogin() {
        DesktopScope desktop;
        const auto account = mailtest::NewAccount();
        auto queue = std::make_shared<IMAPQueue>();
        queue->Name() = L"Home";
        // A wrong password for a real account, so that the login check is refused.
        queue->Details() = {L"localhost", ToWide(account.user), L"wrong", true};
        QString path;
        QStringList strips;
        bool stayed = false;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            wizard->next();
            QWidget* details = wizard->currentPage();
            wizard->next();
            // The second next() must leave the same page current: a refused login keeps the wizard
            // on the details page.
            stayed = wizard->currentPage() == details;
            QTest::qWait(150);
            // Top to bottom.
            QList<QWidget*> shown;
            // Only visible widgets with a title count as strips; findChildren does not return them
            // in screen order, so they are sorted by their y position in the page's coordinates.
            for (auto* strip : details->findChildren<QWidget*>())
                if (!strip->windowTitle().isEmpty() && strip->isVisible()) shown << strip;
            std::sort(shown.begin(), shown.end(), [details](QWidget* a, QWidget* b) {
                return a->mapTo(details, QPoint()).y() < b->mapTo(details, QPoint()).y();
            });
            for (auto* strip : shown) strips << strip->windowTitle();
            path = SavePicture(wizard, "account-wizard-imap-refused-login");
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QVERIFY(stayed);
        // Two strips are expected, in this order: the wizard's own message first, then the
        // server's detail below it.
        QCOMPARE(strips.size(), 2);
        QCOMPARE(strips[0], QString("Unable to authenticate user, check the account name and password."));
        QVERIFY2(strips[1].contains("Authentication failed"), qPrintable(strips[1]));
        QVERIFY(HasStripColour(path));
    }

    // The server's certificate names another host than the address given: the detail is longer
    // than the page is wide, and the strip wraps it so that all of it can be read. It is also the
    // strip's tooltip, and its context menu copies it.
    void imapCertificateDetailIsReadable() {
        DesktopScope desktop;
        const auto account = mailtest::NewAccount();
        auto queue = std::make_shared<IMAPQueue>();
        queue->Name() = L"Home";
        queue->Details() = {L"127.0.0.1", ToWide(account.user), ToWide(account.password), true};
        QString path, detail, tip, copied;
        int height = 0, needed = 0, width = 0;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            wizard->next();
            QWidget* details = wizard->currentPage();
            wizard->next();
            QTest::qWait(150);
            QWidget* strip = nullptr;
            for (auto* shown : details->findChildren<QWidget*>())
                if (shown->windowTitle().contains("certificate") && shown->isVisible()) strip = shown;
            QVERIFY(strip);
            detail = strip->windowTitle();
            tip = strip->toolTip();
            height = strip->height();
            width = strip->width();
            // HeightFor computes the height the detail needs at the strip's width in the strip's
            // font; the strip's real height must equal it.
            needed = NotificationControl::HeightFor(detail.toStdWString(), strip->font(), strip->width());
            path = SavePicture(wizard, "account-wizard-imap-certificate");
            // This callback presses C in the context menu that the event below opens; the
            // clipboard is read after sendEvent returns.
            WhenPopup([&](QWidget* menu) {
                QTest::keyClick(menu, Qt::Key_C);
            });
            QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(5, 5), strip->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(strip, &ask);
            copied = QApplication::clipboard()->text();
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QVERIFY2(detail.contains("certificate was not accepted"), qPrintable(detail));
        // More than one line, and tall enough for all of them.
        QVERIFY2(QFontMetrics(QApplication::font()).horizontalAdvance(detail) > width, qPrintable(detail));
        QVERIFY(height > NotificationControl::kHeight);
        QCOMPARE(height, needed);
        QCOMPARE(tip, detail);
        QCOMPARE(copied, detail);
        QVERIFY(HasStripColour(path));
    }
};

// The macro provides main for the Qt test object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
TAVREL_MANAGER_TEST_MAIN(AccountWizardPictureTest)
#include "AccountWizardPictureTest.moc"
