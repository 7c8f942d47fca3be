// Pictures of the IMAP account check as a real X server draws them (run under Xvfb): the progress
// dialog while it waits, and the account controls with the message and its detail after a refused
// login, written to the build's test-output folder.
#include "base/Strings.h"
#include "manager/ProgressDialog.h"
#include "manager/windows/Commands.h"
#include "manager/windows/NotificationControl.h"
#include "support/DovecotPeer.h"
#include "support/ImapCheckWindow.h"
#include "support/ManagerTest.h"

#include <QFileInfo>
#include <QImage>
#include <QPushButton>

using namespace managertest;

class ImapCheckPictureTest : public QObject {
    Q_OBJECT

private slots:
    void progressDialog() {
        DesktopScope desktop;
        ImapCheckWindow check;
        check.Fill(L"localhost", L"user", L"secret", true);
        QString path;
        WhenModal([&](QWidget* dialog) {
            QTest::qWait(300);
            path = SavePicture(dialog, QStringLiteral("imap-check-progress"));
            Find<QPushButton>(dialog, IDCANCEL)->click();
        });
        QVERIFY(!check.Check());
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void messageAndDetail() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        ImapCheckWindow check;
        QTest::qWait(100);
        const int height = check.window.height();
        check.Fill(L"localhost", ToWide(account.user), L"wrong", true);
        QVERIFY(!check.Check());
        QCOMPARE(check.Shown().size(), std::size_t{2});
        QTest::qWait(300);
        const QString path = SavePicture(&check.window, QStringLiteral("imap-check-two-strips"));
        // The window grew by the strips, each as high as its text needs (a long detail wraps).
        int strips = 0;
        for (auto* strip : check.window.findChildren<QWidget*>()) {
            if (strip->windowTitle().isEmpty() || !strip->isVisible()) continue;
            QCOMPARE(strip->height(),
                     NotificationControl::HeightFor(strip->windowTitle().toStdWString(), strip->font(), strip->width()));
            strips += strip->height();
        }
        QVERIFY(strips >= 2 * NotificationControl::kHeight);
        QCOMPARE(check.window.height(), height + strips);
        // Both strips are drawn in their light red across the top.
        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(2, 2), QColor(0xff, 0xc0, 0xc0));
        QCOMPARE(image.pixelColor(2, NotificationControl::kHeight + 2), QColor(0xff, 0xc0, 0xc0));
    }
};

TAVREL_MANAGER_TEST_MAIN(ImapCheckPictureTest)
#include "ImapCheckPictureTest.moc"
