// The main window: its menus, tool bar and status bar, the commands and their enabling, the service's
// state as the real service and tavrel-svc change it, a configuration that cannot be read, and a
// status thread that never holds up a closing window.
#include "common/Event.h"
#include "common/Files.h"
#include "manager/KindList.h"
#include "manager/MainFrame.h"
#include "manager/ObjectSelector.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/ServiceStatusThread.h"
#include "base/SystemErrorText.h"
#include "platform/paths/Root.h"
#include "platform/service/ControlChannel.h"
#include "platform/service/ServiceClient.h"
#include "service/accounts/AccountQueue.h"
#include "service/accounts/QueueWizard.h"
#include "support/Keyboard.h"
#include "support/ManagerTest.h"
#include "support/ServiceScope.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace managertest;
using namespace std::chrono_literals;
namespace svc = platform::service;

namespace {

// The main window for one test. Its end posts the program's quit, which is let run here, before
// any later test opens an event loop of its own.
class Frame {
public:
    Frame() {
        frame.Create(nullptr);
        frame.ShowWindow(true);
    }
    ~Frame() { Close(); }
    void Close() {
        if (!frame.GetHwnd()) return;
        frame.Destroy();
        // The quit that the window posted ends this loop; run outside one it would end the next
        // dialog's at once. The fallback only keeps a lost quit from hanging the test: on a loaded
        // two-core machine the quit has come later than 5 s. It goes with this call: left running,
        // it would end whatever loop runs 30 s later, a later test's dialog or window.
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        fallback.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
    // A command as a menu item or a button gives it, also one that is disabled at the moment (the
    // service's state may change between the enabling and the click).
    void Command(int id) { Guarded([&] { frame.DispatchCommand(id, 0); }); }
    QMainWindow* Window() { return static_cast<QMainWindow*>(frame.GetHwnd()); }
    QString Status() { return Q(frame.GetStatusBar().GetText()); }
    bool Enabled(int id) {
        const bool menu = frame.GetMenu().IsItemEnabled(id);
        const bool button = id == MainFrame::kPause || id == MainFrame::kResume || id == MainFrame::kCheckNow ||
                                    (id >= MainFrame::kNewAccount && id <= MainFrame::kDeleteAccount)
                                ? frame.GetToolbar().IsButtonEnabled(id)
                                : menu;
        if (menu != button) qWarning("menu and tool bar disagree on %d", id);
        return menu && button;
    }

    MainFrame frame;
};

void SaveAccounts(const std::vector<std::wstring>& names) {
    Config config;
    for (const auto& name : names) {
        auto queue = std::dynamic_pointer_cast<AccountQueue>(KindList(KindList::kAccounts).Create(0));
        queue->Name() = name;
        queue->Details().server = L"mail.example.com";
        config.GetQueues().Add(queue);
    }
    SaveConfig(config);
}

// A service that answers every query with one status, or with one error, from this process.
class StubService {
public:
    StubService(std::uint32_t state, std::uint32_t error = 0) {
        reply_.status.currentState = state;
        reply_.error = error;
        const auto path = svc::channel::SocketPath();
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::remove(path);
        fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0)
            qFatal("stub service: no socket");
        thread_ = std::thread([this] { Serve(); });
    }
    ~StubService() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        std::filesystem::remove(svc::channel::SocketPath());
    }
    std::atomic<int> queries{0};

private:
    void Serve() {
        while (!stop_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            svc::channel::Request request;
            if (::recv(client, &request, sizeof request, 0) == sizeof request) {
                ::send(client, &reply_, sizeof reply_, MSG_NOSIGNAL);
                ++queries;
            }
            ::close(client);
        }
    }
    svc::channel::Reply reply_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// tavrel-svc with one command word; its standard output.
std::string Svc(const std::string& command, const tvtest::TempDir& output) {
    servicetest::Child tool(tvtest::BinaryPath("tavrel-svc"), {command}, output.Path());
    tool.WaitForExit(90s);
    return tool.Output();
}

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QueueWizard::Register(nullptr); }

    void menusToolBarAndTips() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        const QList<QAction*> titles = f.Window()->menuBar()->actions();
        QStringList layout;
        for (QAction* title : titles) {
            QStringList entries;
            for (QAction* item : title->menu()->actions())
                entries << (item->isSeparator() ? QStringLiteral("-")
                                                : item->text() + QLatin1Char('=') + item->data().toString());
            layout << title->text() + QLatin1Char(':') + entries.join(QLatin1Char(','));
        }
        QCOMPARE(layout, QStringList({
                             "&File:E&xit=2000",
                             "&Accounts:&New Account=2001,&Delete Account=2003,&Edit Account=2002",
                             "&Checking:&Pause=2004,&Resume=2005,-,&Check Now=2006",
                             "T&ools:&Open Config Folder=2007,O&ptions=2008",
                             "&Help:&Tavrel Help=2009,-,Tavrel on the &Web=2010,-,&About Tavrel=2011,-",
                         }));
        QCOMPARE(Q(f.frame.GetMenu().GetTip(2008)), QStringLiteral("Set the options for font sizes and your smtp server"));
        QCOMPARE(Q(f.frame.GetMenu().GetTip(2010)), QStringLiteral("Visit www.tavrel.example"));

        QStringList buttons;
        for (QAction* button : f.Window()->findChild<QToolBar*>()->actions())
            buttons << (button->isSeparator() ? QStringLiteral("-") : button->text() + QLatin1Char('/') + button->toolTip());
        QCOMPARE(buttons, QStringList({"New/Create New Account", "Edit/Edit Account Details", "Delete/Delete Account", "-",
                                       "Check/Check for new messages", "-", "Pause/Pause checking service",
                                       "Resume/Resume checking service"}));
        for (QAction* button : f.Window()->findChild<QToolBar*>()->actions()) {
            if (button->isSeparator()) continue;
            const QIcon icon = button->icon();
            QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
            // The disabled picture is one of its own, not the normal one greyed by Qt.
            QVERIFY(icon.pixmap(32, 32, QIcon::Disabled).toImage() != icon.pixmap(32, 32).toImage());
        }

        // With the keys: a highlighted item shows its tip over the service's state, a title
        // without one "Ready"; once the menus close, the state is back, every time.
        const QString state = f.Status();
        QCOMPARE(state, QStringLiteral("Service is stopped."));
        QApplication::setActiveWindow(f.Window());
        QVERIFY(QTest::qWaitForWindowActive(f.Window()));
        for (int round = 0; round < 2; ++round) {
            // The menu opens with its first item highlighted.
            Press(Qt::Key_H, Qt::AltModifier);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            QCOMPARE(f.Status(), QStringLiteral("Open Tavrel help"));
            Press(Qt::Key_Down);
            QCOMPARE(f.Status(), QStringLiteral("Visit www.tavrel.example"));
            Press(Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QCOMPARE(f.Status(), QStringLiteral("Ready"));
            Press(Qt::Key_Escape);
            QTRY_COMPARE(f.Status(), state);
        }
        QVERIFY(desktop->Boxes().empty());
    }

    void stateTextsAndEnabling_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<bool>("resume");
        QTest::newRow("stopped") << 1 << "Service is stopped." << false << true;
        QTest::newRow("starting") << 2 << "Service is starting." << false << false;
        QTest::newRow("stopping") << 3 << "Service is stopping." << false << false;
        QTest::newRow("running") << 4 << "Service is running." << true << false;
        QTest::newRow("resuming") << 5 << "Service is resuming." << false << false;
        QTest::newRow("pausing") << 6 << "Service is pausing." << false << false;
        QTest::newRow("paused") << 7 << "Service is paused." << false << true;
        QTest::newRow("other") << 8 << "Service status unknown." << false << false;
    }

    void stateTextsAndEnabling() {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, pause);
        QFETCH(bool, resume);
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        f.frame.ShowServiceState(static_cast<std::uint32_t>(state));
        QCOMPARE(f.Status(), text);
        QCOMPARE(f.Enabled(MainFrame::kPause), pause);
        QCOMPARE(f.Enabled(MainFrame::kResume), resume);
    }

    // Edit and Delete follow the selection: a click on the list's empty space clears it and turns
    // them off, a click on an account turns them on again; Check Now follows the accounts alone.
    void editAndDeleteFollowTheSelection() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        SaveAccounts({L"Office", L"Home"});
        Frame f;
        auto* list = qobject_cast<QAbstractItemView*>(
            f.Window()->centralWidget()->findChild<QWidget*>(QStringLiteral("accounts")));
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowExposed(f.Window()));
        const auto enabled = [&] {
            return QList<bool>{f.Enabled(MainFrame::kEditAccount), f.Enabled(MainFrame::kDeleteAccount),
                               f.Enabled(MainFrame::kCheckNow)};
        };
        const QList<bool> atStart = enabled();
        const QRect last = list->visualRect(list->model()->index(1, 0));
        const QPoint empty(last.center().x(), last.bottom() + 20);
        QVERIFY(list->viewport()->rect().contains(empty));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        const QList<bool> afterEmpty = enabled();
        // Given all the same (the state may change between enabling and click): nothing happens.
        f.Command(MainFrame::kDeleteAccount);
        f.Command(MainFrame::kEditAccount);
        QVERIFY(desktop->Boxes().empty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, last.center());
        const QList<bool> afterAccount = enabled();
        QCOMPARE(atStart, (QList<bool>{true, true, true}));
        QCOMPARE(afterEmpty, (QList<bool>{false, false, true}));
        QCOMPARE(afterAccount, (QList<bool>{true, true, true}));
        QCOMPARE(f.frame.GetConfig().GetQueues().GetCount(), 2);
    }

    // Edit, Delete and Check Now follow the number of accounts.
    void accountCommandsNeedAccounts() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        {
            Frame f;
            for (int id : {MainFrame::kEditAccount, MainFrame::kDeleteAccount, MainFrame::kCheckNow})
                QVERIFY2(!f.Enabled(id), qPrintable(QString::number(id)));
            QVERIFY(f.Enabled(MainFrame::kNewAccount));
        }
        SaveAccounts({L"Office"});
        Frame f;
        QCOMPARE(f.frame.GetConfig().GetQueues().GetCount(), 1);
        for (int id : {MainFrame::kEditAccount, MainFrame::kDeleteAccount, MainFrame::kCheckNow})
            QVERIFY2(f.Enabled(id), qPrintable(QString::number(id)));
    }

    // No service that answers: the state is unknown and neither Pause nor Resume is offered.
    void noServiceIsStatusUnknown() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        StubService broken(0, platform::errors::kServiceAccessDenied);
        Frame f;
        QCOMPARE(f.Status(), QStringLiteral("Service status unknown."));
        QVERIFY(!f.Enabled(MainFrame::kPause));
        QVERIFY(!f.Enabled(MainFrame::kResume));
        // The commands say why.
        f.Command(MainFrame::kPause);
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY2(boxes[0].text.starts_with(L"The state of the Tavrel service cannot be read: Access is denied ") &&
                     boxes[0].text.find(L"(74 servicecontrol)") != std::wstring::npos,
                 qPrintable(Q(boxes[0].text)));
    }

    // Where the service is not installed it has no state: unknown, with neither Pause nor Resume.
    // Resume given all the same says why. Needs a copy of this program in a folder without the
    // service program beside it (manager.MainFrameTest.notInstalled); the build tree has one here.
    void notInstalledIsStatusUnknown() {
        if (!qEnvironmentVariableIsSet("TAVREL_TEST_WITHOUT_SERVICE_PROGRAM"))
            QSKIP("runs from a folder without the service program: manager.MainFrameTest.notInstalled");
        QVERIFY2(svc::ServiceProgramPath().empty(), svc::ServiceProgramPath().c_str());
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        QCOMPARE(f.Status(), QStringLiteral("Service status unknown."));
        QVERIFY(!f.Enabled(MainFrame::kPause));
        QVERIFY(!f.Enabled(MainFrame::kResume));
        f.Command(MainFrame::kResume);
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY2(boxes[0].text.starts_with(L"The Tavrel service cannot be started: The specified service does not "
                                           L"exist as an installed service "),
                 qPrintable(Q(boxes[0].text)));
        QCOMPARE(f.Status(), QStringLiteral("Service status unknown."));
    }

    void realServiceFollowedThroughTheStatusBar() {
        tvtest::TempRoot root;
        tvtest::TempDir output;
        DesktopScope desktop;
        ServiceScope service;
        Frame f;
        QCOMPARE(f.Status(), QStringLiteral("Service is stopped."));
        QVERIFY(!f.Enabled(MainFrame::kPause));
        QVERIFY(f.Enabled(MainFrame::kResume));

        // Pause on a stopped service says so.
        f.Command(MainFrame::kPause);
        auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(Q(boxes[0].text), QStringLiteral("The Tavrel service is not running."));
        QCOMPARE(Q(boxes[0].caption), QString());
        QVERIFY(boxes[0].icon == DesktopServices::Icon::Exclamation);
        QVERIFY(boxes[0].owner == f.Window());

        // Resume starts a stopped service.
        f.Command(MainFrame::kResume);
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is running."), 30000);
        QVERIFY(f.Enabled(MainFrame::kPause));
        QVERIFY(!f.Enabled(MainFrame::kResume));

        f.Command(MainFrame::kPause);
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is paused."), 30000);
        QVERIFY(Svc("status", output).rfind("tavrel is paused (pid ", 0) == 0);
        QVERIFY(f.Enabled(MainFrame::kResume));

        Svc("continue", output);
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is running."), 30000);
        Svc("stop", output);
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is stopped."), 30000);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
    }

    // A service started by hand in the foreground writes its log, but the service manager does
    // not know it: its state is unknown, and neither Pause nor Resume (which would start a second
    // one) is offered. Once it ends, the window says stopped.
    void foregroundServiceIsStatusUnknown() {
        tvtest::TempRoot root;
        tvtest::TempDir output;
        DesktopScope desktop;
        ServiceScope scope;
        auto service = std::make_unique<servicetest::Child>(tvtest::BinaryPath("tavrel-service"),
                                                             std::vector<std::string>{}, output.Path());
        QVERIFY2(servicetest::WaitForText(servicetest::LogPath(), "Running Tavrel in the foreground.", 20s),
                 service->Errors().c_str());
        Frame f;
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service status unknown."), 30000);
        QVERIFY(!f.Enabled(MainFrame::kPause));
        QVERIFY(!f.Enabled(MainFrame::kResume));
        service.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is stopped."), 30000);
        QVERIFY(f.Enabled(MainFrame::kResume));
        QVERIFY(desktop->Boxes().empty());
    }

    // A service killed without a word is noticed all the same.
    void killedServiceIsNoticed() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        ServiceScope service;
        QVERIFY(svc::StartService());
        Frame f;
        // The start returns once the service answers, which may be before it reports running.
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is running."), 30000);
        const auto pid = servicetest::ServicePid();
        QVERIFY(pid);
        ::kill(*pid, SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(f.Status(), QStringLiteral("Service is stopped."),
                                  static_cast<int>(ServiceStatusThread::kIdleRequeryMs) + 5000);
    }

    // The status thread polls a pending service; closing the window ends it at once.
    void closingWhileTheServiceIsPending() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        StubService starting(svc::kStartPending);
        auto f = std::make_unique<Frame>();
        QCOMPARE(f->Status(), QStringLiteral("Service is starting."));
        EventServiceStatusNotification notification;
        QVERIFY(servicetest::WaitForWaiters(notification, 1));
        const int before = starting.queries;
        notification.Pulse();
        // Polling: a query about every second.
        QTRY_VERIFY_WITH_TIMEOUT(starting.queries >= before + 2, 5000);
        const auto start = std::chrono::steady_clock::now();
        f.reset();
        QVERIFY(std::chrono::steady_clock::now() - start < 1s);
    }

    void checkNowPulsesTheService() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        SaveAccounts({L"Office"});
        Frame f;
        EventCheckMail checkMail;
        std::atomic<std::uint32_t> woken{kWaitTimeout};
        std::thread waiter([&] { woken = checkMail.Wait(10000); });
        QVERIFY(servicetest::WaitForWaiters(checkMail, 1));
        f.Command(MainFrame::kCheckNow);
        waiter.join();
        QCOMPARE(woken.load(), kWaitObject0);
    }

    void foldersAndPagesGoThroughTheDesktop() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        f.Command(MainFrame::kOpenConfigFolder);
        f.Command(MainFrame::kWebSite);
        f.Command(MainFrame::kHelp);
        QCOMPARE(desktop->calls.size(), std::size_t{3});
        QCOMPARE(desktop->calls[0].kind, std::string("open-url"));
        QCOMPARE(Q(desktop->calls[0].text), Q(GetDataFolder()));
        QVERIFY(std::filesystem::is_directory(platform::paths::UnderRoot("/var/lib/Tavrel")));
        QCOMPARE(Q(desktop->calls[1].text), QStringLiteral("https://www.tavrel.example/"));
        QCOMPARE(desktop->calls[2].kind, std::string("help"));
        QCOMPARE(desktop->calls[2].topic, 20);
        // Ids outside the commands do nothing.
        f.Command(1999);
        f.Command(2012);
        QCOMPARE(desktop->calls.size(), std::size_t{3});
    }

    // A desktop without a program to open folders and pages: a box says so, with the folder's path
    // or the address to copy.
    void noOpenerShowsWhatToOpen() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        desktop->openFailure = platform::Error{ENOENT, "no program that opens folders is installed"};
        Frame f;
        f.Command(MainFrame::kOpenConfigFolder);
        f.Command(MainFrame::kWebSite);
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{2});
        QCOMPARE(Q(boxes[0].text), "The config folder cannot be opened: no program that opens folders is installed.\n\n"
                                   "To open it another way, its path is:\n" + Q(GetDataFolder()));
        QCOMPARE(Q(boxes[1].text), QStringLiteral("The web site cannot be opened: no program that opens folders is "
                                                  "installed.\n\nTo open it another way, its address is:\n"
                                                  "https://www.tavrel.example/"));
        QCOMPARE(Q(boxes[0].caption), QStringLiteral("Tavrel"));
        QCOMPARE(boxes[0].owner, f.frame.GetHwnd());
    }

    // A new account: the kind from the selector, the wizard, then saved; a cancelled wizard adds
    // nothing.
    void newAccountThroughSelectorAndWizard() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        int wizards = 0;
        bool finish = false;
        QueueWizard::Register([&](IQueue& queue, EditParent*) {
            ++wizards;
            static_cast<AccountQueue&>(queue).Name() = L"Created";
            return finish;
        });
        Frame f;
        for (bool finished : {false, true}) {
            finish = finished;
            WhenModal([](QWidget* selector) {
                Find<QListWidget>(selector, ObjectSelector::kList)->setCurrentRow(0);
                Find<QPushButton>(selector, IDOK)->click();
            });
            f.Command(MainFrame::kNewAccount);
        }
        QCOMPARE(wizards, 2);
        QCOMPARE(f.frame.GetConfig().GetQueues().GetCount(), 1);
        Config saved;
        saved.Load();
        QCOMPARE(saved.GetQueues().GetCount(), 1);
        QCOMPARE(Q(saved.GetQueues().GetQueue(0)->GetAccountName()), QStringLiteral("Created"));
        QVERIFY(f.Enabled(MainFrame::kEditAccount));
    }

    // The upper pane lists the accounts; a double click edits the account under it.
    void accountListShowsAndEditsTheAccounts() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        std::vector<std::wstring> edited;
        int created = 0;
        QueueWizard::Register([&](IQueue& queue, EditParent*) {
            auto& account = static_cast<AccountQueue&>(queue);
            if (account.Name().empty()) {
                account.Name() = L"Account " + std::to_wstring(++created);
            } else {
                edited.push_back(account.Name());
            }
            return true;
        });
        Frame f;
        for (int i = 0; i < 2; ++i) {
            WhenModal([](QWidget* selector) {
                Find<QListWidget>(selector, ObjectSelector::kList)->setCurrentRow(0);
                Find<QPushButton>(selector, IDOK)->click();
            });
            f.Command(MainFrame::kNewAccount);
        }
        auto* list = qobject_cast<QAbstractItemView*>(
            f.Window()->centralWidget()->findChild<QWidget*>(QStringLiteral("accounts")));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->currentIndex().row(), 0);
        const QModelIndex second = list->model()->index(1, 0);
        list->setCurrentIndex(second);
        emit list->doubleClicked(second);
        QCOMPARE(edited, std::vector<std::wstring>{L"Account 2"});
        // The finished wizard saved and refilled the list, which selects the first account again.
        QCOMPARE(list->currentIndex().row(), 0);
        f.Command(MainFrame::kEditAccount);
        QCOMPARE(edited.size(), std::size_t{2});
        QCOMPARE(edited[1], std::wstring(L"Account 1"));
    }

    // A configuration that is there but cannot be read is never saved over; the window still
    // follows the service.
    void unreadableConfigurationIsNotSavedOver_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("cannot be opened") << true;
        QTest::newRow("cannot be parsed") << false;
    }

    void unreadableConfigurationIsNotSavedOver() {
        QFETCH(bool, folder);
        tvtest::TempRoot root;
        DesktopScope desktop;
        const auto path = PathFromWide(GetConfigPath());
        if (folder) std::filesystem::create_directories(path);
        else std::ofstream(path) << "<config><queues><pop3queue><name>Office</name>";
        int wizards = 0;
        QueueWizard::Register([&](IQueue&, EditParent*) { return ++wizards, true; });
        Frame f;
        QTRY_COMPARE(desktop->Boxes().size(), std::size_t{1});
        QVERIFY2(desktop->Boxes()[0].text.find(L"cannot be read or parsed") != std::wstring::npos,
                 qPrintable(Q(desktop->Boxes()[0].text)));
        QVERIFY(f.frame.GetConfigProblem().has_value());
        QCOMPARE(f.Status(), QStringLiteral("Service is stopped."));
        EventServiceStatusNotification notification;
        QVERIFY(servicetest::WaitForWaiters(notification, 1));

        f.Command(MainFrame::kNewAccount);
        f.Command(MainFrame::kOptions);
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{3});
        for (std::size_t i = 1; i < 3; ++i)
            QVERIFY2(boxes[i].text.find(L"nothing is saved over it") != std::wstring::npos, qPrintable(Q(boxes[i].text)));
        QCOMPARE(wizards, 0);
        if (!folder) QCOMPARE(servicetest::ReadFile(path), std::string("<config><queues><pop3queue><name>Office</name>"));
    }

    // The window opens within the screen's free area, frame and all; the test runs once more on a
    // screen scaled so that the usual size would not fit.
    void windowFitsTheScreen() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        QVERIFY(QTest::qWaitForWindowExposed(f.Window()));
        const QRect free = f.Window()->screen()->availableGeometry();
        const QRect frame = f.Window()->frameGeometry();
        QVERIFY2(frame.width() <= free.width() && frame.height() <= free.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(frame.width()).arg(frame.height()).arg(free.width()).arg(free.height())));
    }

    // The bar between the panes goes back to the middle at every change of size.
    void splitterBackToTheMiddle() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        Frame f;
        f.Window()->resize(700, 500);
        QCoreApplication::processEvents();
        QWidget* view = f.Window()->centralWidget();
        auto* bar = view->findChild<QWidget*>(QStringLiteral("splitter"));
        QVERIFY(bar);
        QCOMPARE(bar->height(), 5);
        QCOMPARE(bar->geometry().center().y(), view->height() / 2);
        QWidget* accounts = view->findChild<QWidget*>(QStringLiteral("accounts"));
        QWidget* log = f.frame.GetLogView().GetHwnd();
        QCOMPARE(accounts->geometry().bottom() + 1, bar->geometry().top());
        QCOMPARE(bar->geometry().bottom() + 1, log->geometry().top());
        QCOMPARE(log->geometry().bottom() + 1, view->height());

        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 2));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 2 - 60), bar->mapToGlobal(QPointF(10, 2 - 60)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 2 - 60));
        QCOMPARE(f.frame.GetSplitter().GetPosition(), view->height() / 2 - 60);
        QCOMPARE(accounts->height(), view->height() / 2 - 60 - 2);

        f.Window()->resize(700, 600);
        QCoreApplication::processEvents();
        QCOMPARE(f.frame.GetSplitter().GetPosition(), view->height() / 2);

        f.frame.GetSplitter().SetBarWidth(0);
        QCOMPARE(f.frame.GetSplitter().GetBarWidth(), 5);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        QCOMPARE(Q(desktop->Boxes()[0].text), QStringLiteral("Invalid Splitter bar width"));
    }
};

TAVREL_MANAGER_TEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
