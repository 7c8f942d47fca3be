// Pictures of the account wizard as a real X server draws them (run under Xvfb): every page of a
// POP3 and of an IMAP account (checked against the private Dovecot), and the details page with
// both of its messages, and with a refused login's message over its detail.
#include "common/ActionList.h"
#include "common/ActionPrintBody.h"
#include "common/ActionSound.h"
#include "common/Strings.h"
#include "manager/AccountWizard.h"
#include "service/IMAPQueue.h"
#include "service/Pop3Queue.h"
#include "support/DovecotPeer.h"
#include "support/ManagerTest.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QWizard>

#include <algorithm>

using namespace managertest;

namespace {

bool HasStripColour(const QString& path) {
    const QImage image(path);
    int strip = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() / 2, y) == QColor(0xFF, 0xC0, 0xC0)) ++strip;
    return strip >= 30;
}

}  // namespace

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
        queue->Details() = {L"mail.example.com", L"jo", L"secret", true};
        if (imap) {
            // The IMAP account's check must pass to reach the pages after the details.
            const auto account = mailtest::NewAccount();
            mailtest::CreateMailbox(account, "Archive");
            queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        }
        queue->Actions().Add(std::make_shared<PrintBody>());
        queue->Actions().Add(std::make_shared<Sound>());
        queue->Actions().Add(std::make_shared<ActionList>());
        QStringList pictures;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            const int pages = imap ? 6 : 5;
            for (int i = 0; i < pages; ++i) {
                QTest::qWait(150);
                pictures << SavePicture(wizard, QString("account-wizard-%1-page%2").arg(imap ? "imap" : "pop3").arg(i + 1));
                wizard->next();
            }
            wizard->reject();
        });
        QVERIFY(!queue->RunWizard(nullptr));
        QCOMPARE(pictures.size(), imap ? 6 : 5);
        for (const QString& path : pictures) QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    }

    void detailsWithTwoMessages() {
        DesktopScope desktop;
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Home";
        QString path;
        int shown = 0;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            wizard->next();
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
        queue->Details() = {L"localhost", ToWide(account.user), L"wrong", true};
        QString path;
        QStringList strips;
        bool stayed = false;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            wizard->next();
            QWidget* details = wizard->currentPage();
            wizard->next();
            stayed = wizard->currentPage() == details;
            QTest::qWait(150);
            // Top to bottom.
            QList<QWidget*> shown;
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
        QCOMPARE(strips.size(), 2);
        QCOMPARE(strips[0], QString("Unable to authenticate user, check the account name and password."));
        QVERIFY2(strips[1].contains("Authentication failed"), qPrintable(strips[1]));
        QVERIFY(HasStripColour(path));
    }
};

TAVREL_MANAGER_TEST_MAIN(AccountWizardPictureTest)
#include "AccountWizardPictureTest.moc"
