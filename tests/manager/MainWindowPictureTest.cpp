// Pictures of the main window as a real X server draws them (run under Xvfb): the accounts listed
// over the lines of the running service's log, a menu open, the log's context menu, the question
// before an account is deleted, the window with no account selected, the boxes of a log that cannot
// be saved and of a config folder that cannot be opened, and the help window; written to the
// build's test-output folder, which the test names at its end.
#include "common/Event.h"
#include "common/Files.h"
#include "manager/HelpTopics.h"
#include "manager/KindList.h"
#include "manager/MainFrame.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/HelpWindow.h"
#include "manager/windows/QtDesktopServices.h"
#include "platform/service/ServiceClient.h"
#include "service/accounts/AccountQueue.h"
#include "support/ManagerTest.h"
#include "support/ServiceScope.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>

using namespace managertest;
namespace svc = platform::service;

namespace {

constexpr int kWait = 30000;

// The test's desktop with the desktop's own boxes and opener: file dialogs answer from the script.
class BoxesOnScreen : public ScriptedDesktop {
public:
    int MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, Buttons buttons,
                   Icon icon) override {
        ScriptedDesktop::MessageBox(owner, text, caption, buttons, icon);
        return real_.MessageBox(owner, text, caption, buttons, icon);
    }
    platform::Result<void> Open(const std::wstring& folderOrUrl) override {
        (void)ScriptedDesktop::Open(folderOrUrl);
        return real_.Open(folderOrUrl);
    }

private:
    QtDesktopServices real_;
};

// True when the picture holds more than one colour: something was drawn.
bool Drawn(const QString& path) {
    const QImage image(path);
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

}  // namespace

class MainWindowPictureTest : public QObject {
    Q_OBJECT

    QStringList pictures_;

private slots:
    void mainWindowWithAccountsAndLog() {
        tvtest::TempRoot root;
        std::filesystem::create_directories(root.Path() / "var/lib");
        DesktopScope desktop;
        {
            Config config;
            for (const wchar_t* name : {L"Office", L"Home", L"Mailing lists"}) {
                auto queue = std::dynamic_pointer_cast<AccountQueue>(KindList(KindList::kAccounts).Create(1));
                queue->Name() = name;
                queue->Details().server = L"mail.example.com";
                config.GetQueues().Add(queue);
            }
            SaveConfig(config);
        }
        ServiceScope service;
        QVERIFY(svc::StartService());

        MainFrame frame;
        frame.Create(nullptr);
        frame.ShowWindow(true);
        auto* window = static_cast<QMainWindow*>(frame.GetHwnd());
        auto* log = qobject_cast<QListWidget*>(frame.GetLogView().GetHwnd());
        QTRY_COMPARE_WITH_TIMEOUT(frame.GetStatusBar().GetText(), std::wstring(L"Service is running."), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Lines(log).contains("Connected to Tavrel service"), kWait);
        EventLoadConfig().Set();
        QTRY_VERIFY_WITH_TIMEOUT(!Lines(log).filter(" Updating configuration").isEmpty(), kWait);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300);
        const QString mainPath = SavePicture(window, "main-window");
        pictures_ << mainPath;
        QVERIFY(Drawn(mainPath));

        // The Accounts menu, open under its title.
        QMenu* accounts = window->menuBar()->actions().at(1)->menu();
        window->menuBar()->setActiveAction(window->menuBar()->actions().at(1));
        QTRY_VERIFY(accounts->isVisible());
        QTest::qWait(300);
        pictures_ << SavePicture(accounts, "main-window-accounts-menu");
        accounts->close();

        // The log's context menu.
        WhenPopup([&](QWidget* popup) {
            QTest::qWait(300);
            pictures_ << SavePicture(popup, "log-context-menu");
            popup->close();
        });
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        log->setFocus();
        QTRY_VERIFY(log->hasFocus());
        QTest::keyClick(log, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(pictures_.size() == 3, 15000);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // The question before an account is deleted, as the desktop's box asks it.
        SetDesktop(std::make_shared<QtDesktopServices>());
        WhenModal([&](QWidget* box) {
            QTest::qWait(300);
            pictures_ << SavePicture(box, "delete-account-question");
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
        });
        frame.DispatchCommand(MainFrame::kDeleteAccount, 0);
        SetDesktop(nullptr);
        QCOMPARE(pictures_.size(), 4);
        QCOMPARE(frame.GetConfig().GetQueues().GetCount(), 3);

        frame.Destroy();
        // The quit that the window posted ends this loop; run outside one it would end the next
        // dialog's at once.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // A service started by hand in the foreground: its log streams in, and the state is unknown.
    void mainWindowWithForegroundService() {
        tvtest::TempRoot root;
        std::filesystem::create_directories(root.Path() / "var/lib");
        tvtest::TempDir output;
        DesktopScope desktop;
        ServiceScope scope;
        servicetest::Child service(tvtest::BinaryPath("tavrel-service"), {}, output.Path());
        QVERIFY(servicetest::WaitForText(servicetest::LogPath(), "Running Tavrel in the foreground.", std::chrono::seconds(20)));
        MainFrame frame;
        frame.Create(nullptr);
        frame.ShowWindow(true);
        auto* window = static_cast<QMainWindow*>(frame.GetHwnd());
        auto* log = qobject_cast<QListWidget*>(frame.GetLogView().GetHwnd());
        QTRY_VERIFY_WITH_TIMEOUT(Lines(log).contains("Connected to Tavrel service"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(frame.GetStatusBar().GetText(), std::wstring(L"Service status unknown."), kWait);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300);
        const QString path = SavePicture(window, "main-window-foreground-service");
        pictures_ << path;
        QVERIFY(Drawn(path));
        frame.Destroy();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // No account selected after a click on the list's empty space: Edit and Delete are off. Then
    // the boxes that say why a command could not be done, and what to do instead.
    void noSelectionAndWhatFailed() {
        tvtest::TempRoot root;
        std::filesystem::create_directories(root.Path() / "var/lib");
        {
            Config config;
            for (const wchar_t* name : {L"Office", L"Home"}) {
                auto queue = std::dynamic_pointer_cast<AccountQueue>(KindList(KindList::kAccounts).Create(1));
                queue->Name() = name;
                queue->Details().server = L"mail.example.com";
                config.GetQueues().Add(queue);
            }
            SaveConfig(config);
        }
        auto desktop = std::make_shared<BoxesOnScreen>();
        // A desktop without xdg-open, for this test only.
        tvtest::TempDir bare;
        struct Scope {
            QByteArray path = qgetenv("PATH");
            ~Scope() {
                qputenv("PATH", path);
                SetDesktop(nullptr);
            }
        } scope;
        SetDesktop(desktop);
        qputenv("PATH", QByteArray::fromStdString(bare.Path().string()));
        {
            MainFrame frame;
            frame.Create(nullptr);
            frame.ShowWindow(true);
            auto* window = static_cast<QMainWindow*>(frame.GetHwnd());
            QVERIFY(QTest::qWaitForWindowExposed(window));
            auto* accounts = qobject_cast<QListWidget*>(window->centralWidget()->findChild<QWidget*>("accounts"));
            const QRect last = accounts->visualItemRect(accounts->item(1));
            QTest::mouseClick(accounts->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(last.center().x(), last.bottom() + 20));
            QTest::qWait(300);
            pictures_ << SavePicture(window, "main-window-no-account-selected");

            QString configBox, logBox;
            WhenModal([&](QWidget* box) {
                QTest::qWait(300);
                configBox = qobject_cast<QMessageBox*>(box)->text();
                pictures_ << SavePicture(box, "open-config-folder-without-opener");
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
            });
            frame.DispatchCommand(MainFrame::kOpenConfigFolder, 0);
            QVERIFY2(configBox.endsWith(Q(GetDataFolder())), qPrintable(configBox));

            std::ofstream(PathFromWide(GetLogPath()), std::ios::binary) << "1 2026-12-15 10:00:00 Starting\r\n";
            desktop->fileAnswers.push_back(bare.Path().wstring() + L"/no such folder/log.txt");
            WhenModal([&](QWidget* box) {
                QTest::qWait(300);
                logBox = qobject_cast<QMessageBox*>(box)->text();
                pictures_ << SavePicture(box, "save-log-failed");
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
            });
            Guarded([&] { frame.GetLogView().OnMenuChoice(PipeControl::kSaveLog); });
            QVERIFY2(logBox.startsWith("The log cannot be saved to " + Q(bare.Path().wstring())), qPrintable(logBox));
            frame.Destroy();
            // The quit that the window posts can come late on a loaded machine.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            guard.start(30000);
            QCOMPARE(QCoreApplication::exec(), 0);
        }
    }

    void helpWindow() {
        HelpWindow help;
        help.ShowPage(help::kMainWindow, tvtest::BinaryPath("help/" + std::to_string(help::kMainWindow) + ".html").wstring());
        help.resize(640, 480);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTest::qWait(300);
        const QString path = SavePicture(&help, "help-window");
        pictures_ << path;
        QVERIFY(Drawn(path));
    }

    void cleanupTestCase() {
        for (const QString& path : pictures_) QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        if (!pictures_.isEmpty())
            std::printf("Pictures in %s\n", qPrintable(QFileInfo(pictures_.first()).absolutePath()));
    }
};

TAVREL_MANAGER_TEST_MAIN(MainWindowPictureTest)
#include "MainWindowPictureTest.moc"
