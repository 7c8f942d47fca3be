/*
 * Builds and runs the manager's main window. The constructor builds the menu, MakeWindow sizes the
 * window, and OnCreate attaches the menu, adds the tool bar, the status bar and the accounts and
 * log panes in a splitter, loads the configuration and starts a thread that reports the service's
 * state. Commands from the menu, the tool bar and the account list reach OnCommand and
 * OnMenuCommand, which run the account wizards, the options dialog and the service controls. Each
 * account change saves config_ and refills the list from it. When the configuration could not be
 * read, configProblem_ is set and every editing command throws before anything is saved.
 */
#include "manager/MainFrame.h"

#include "base/CheckedCast.h"
#include "common/Event.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "common/VersionInfo.h"
#include "manager/AboutDialog.h"
#include "manager/HelpTopics.h"
#include "manager/Icons.h"
#include "manager/KindList.h"
#include "manager/ObjectSelector.h"
#include "manager/OpenHelp.h"
#include "manager/OpenOnDesktop.h"
#include "manager/OptionsDialog.h"
#include "manager/ServiceControl.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DesktopServices.h"
#include "manager/windows/RoutedWindow.h"
#include "platform/service/ServiceStatus.h"
#include "service/accounts/IQueue.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QShortcut>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>

#include <functional>


namespace svc = platform::service;

namespace {

// The area between the tool bar and the status bar, which the splitter divides. It says when its
// size changes, after the window's layout has placed it.
class ViewArea : public QWidget {
public:
    explicit ViewArea(std::function<void()> resized) : resized_(std::move(resized)) {}

protected:
    // The callback is OnSize, so the splitter is laid out again whenever this area changes size.
    void resizeEvent(QResizeEvent*) override { Guarded(resized_); }

private:
    std::function<void()> resized_;
};

}  // namespace

MainFrame::MainFrame() { BuildMenu(); }

MainFrame::~MainFrame() {
    // The thread reports to this object; it goes before anything it could reach.
    statusThread_.Stop();
    statusThread_.Join();
}

// Runs from the constructor, before the window exists; OnCreate attaches the result. Each item
// goes to the popup added just before it, so the order of these calls sets where every item
// appears.
void MainFrame::BuildMenu() {
    menu_.AddPopup(L"&File");
    menu_.AddItem(kExit, L"E&xit", L"Exit from Tavrel");
    menu_.AddPopup(L"&Accounts");
    menu_.AddItem(kNewAccount, L"&New Account", L"Create a new account");
    menu_.AddItem(kDeleteAccount, L"&Delete Account", L"Delete selected account");
    menu_.AddItem(kEditAccount, L"&Edit Account", L"Edit selected account");
    menu_.AddPopup(L"&Checking");
    menu_.AddItem(kPause, L"&Pause", L"Pause Tavrel service");
    menu_.AddItem(kResume, L"&Resume", L"Resume Tavrel service");
    menu_.AddSeparator();
    menu_.AddItem(kCheckNow, L"&Check Now", L"Check for new messages");
    menu_.AddPopup(L"T&ools");
    menu_.AddItem(kOpenConfigFolder, L"&Open Config Folder", L"Access config and log files");
    menu_.AddItem(kOptions, L"O&ptions", L"Set the options for font sizes and your smtp server");
    menu_.AddPopup(L"&Help");
    menu_.AddItem(kHelp, L"&Tavrel Help", L"Open Tavrel help");
    menu_.AddSeparator();
    // The tip shows only the host part of the web address; WebSiteHost strips the scheme and the
    // path.
    menu_.AddItem(kWebSite, L"Tavrel on the &Web", L"Visit " + WebSiteHost());
    menu_.AddSeparator();
    menu_.AddItem(kAbout, L"&About Tavrel", L"About Tavrel");
    menu_.AddSeparator();
}

// The buttons carry the same command ids as the menu items, so EnableCommand can grey a button and
// its menu item together.
void MainFrame::CreateToolbar() {
    auto* window = static_cast<QMainWindow*>(GetHwnd());
    toolbar_.Create(window, this);
    toolbar_.AddButton(L"New", L"Create New Account", 0, kNewAccount);
    toolbar_.AddButton(L"Edit", L"Edit Account Details", 1, kEditAccount);
    toolbar_.AddButton(L"Delete", L"Delete Account", 2, kDeleteAccount);
    toolbar_.AddSeparator();
    toolbar_.AddButton(L"Check", L"Check for new messages", 3, kCheckNow);
    toolbar_.AddSeparator();
    toolbar_.AddButton(L"Pause", L"Pause checking service", 4, kPause);
    toolbar_.AddButton(L"Resume", L"Resume checking service", 5, kResume);
}

QWidget* MainFrame::MakeWindow(const CreateParams&, QWidget* parent) {
    auto* window = new RoutedWindow<QMainWindow>(this, parent);
    // Within the screen's free area, frame included, also on a small or scaled screen.
    QSize size(720, 520);
    // The bound is 90% of the free area, applied to each side separately. Example: a free area of
    // 800 x 500 gives a bound of 720 x 450, so the window opens at 720 x 450; on 1280 x 720 the
    // window keeps 720 x 520.
    if (const QScreen* screen = window->screen()) size = size.boundedTo(screen->availableSize() * 9 / 10);
    window->resize(size);
    return window;
}

void MainFrame::OnCreate() {
    auto* window = static_cast<QMainWindow*>(GetHwnd());
    const VersionInfo version(GetModuleFilePath());
    // Example: version 3.1 with build number 42 gives the title "Tavrel 3.1 (42)".
    SetWindowText(L"Tavrel " + std::to_wstring(version.GetMajor()) + L"." + std::to_wstring(version.GetMinor()) +
                  L" (" + std::to_wstring(version.GetBuildNumber()) + L")");
    window->setWindowIcon(LoadIcon(102));
    menu_.Attach(window, this);
    for (QMenu* popup : window->menuBar()->findChildren<QMenu*>()) {
        // Once the menu has gone (the next event, when Qt no longer counts it as open).
        QObject::connect(popup, &QMenu::aboutToHide, window, [this, window] {
            // If another popup has opened in the meantime, for instance when the pointer slides
            // along the bar, MenuOpen is still true and the tip stays.
            QTimer::singleShot(0, window, [this] {
                if (!MenuOpen()) statusBar_.EndTip();
            });
        });
    }
    CreateToolbar();
    statusBar_.Create(window);
    statusBar_.SetText(L"Ready");

    // The splitter is placed from the central area's own resize event. By then the layout has set
    // the area's size, which the window's own resize would come too early to see.
    auto* view = new ViewArea([this] { OnSize(); });
    window->setCentralWidget(view);
    accounts_.Create(view);
    accounts_.GetHwnd()->setObjectName(QStringLiteral("accounts"));
    ConnectAccountList();
    logView_.Create(view);
    splitter_.SetPanes(accounts_.GetHwnd(), logView_.GetHwnd());
    splitter_.SetBarWidth(5);
    splitter_.Create(view);
    // This runs on each change of the log's connection. Passing 0 makes ShowServiceState read the
    // state again, now with the new logConnected_.
    logView_.Start([this](bool connected) {
        logConnected_ = connected;
        ShowServiceState(0);
    });

    // An unreadable configuration is shown once the window is up, and the log and the service's
    // state are still followed: the window helps to find out what is wrong.
    try {
        LoadConfiguration();
    } catch (const Exception&) {
        // Only Exception is caught here; any other exception leaves OnCreate. By this point
        // LoadConfiguration has already cleared the accounts and set configProblem_.
        PostException(std::current_exception(), window);
    }
    // The state is read once here so that the status bar and the Pause and Resume commands are set
    // before the thread's first report.
    ShowServiceState(0);
    // The thread is started last, once everything that ShowServiceState touches exists; OnDestroy
    // and the destructor stop it.
    statusThread_.Start(window, [this](std::uint32_t state) { ShowServiceState(state); });
}

void MainFrame::LoadConfiguration() {
    try {
        config_.LoadForEditing();
    } catch (const Exception& exception) {
        // Dropping the queues leaves an empty list rather than whatever part of the file was read.
        // configProblem_ is set before the rethrow so that the later editing commands refuse to
        // save.
        config_.GetQueues().Clear();
        configProblem_ = exception.GetMessage();
        RefillAccounts();
        throw Exception(L"The configuration file " + GetConfigPath() + L" cannot be read or parsed: " +
                        exception.GetMessage() +
                        L"\nNo account or option can be saved until the file is mended or removed and Tavrel is "
                        L"started again.");
    }
    RefillAccounts();
}

void MainFrame::OnDestroy() {
    // The thread and the log are stopped before the quit is posted. The destructor calls Stop
    // again and then joins the thread.
    statusThread_.Stop();
    logView_.Stop();
    PostQuitMessage(0);
}

bool MainFrame::WndProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::StatusTip: {
        // A menu item's tip while it is highlighted, "Ready" over an item without one; the
        // service's state comes back once no menu is open.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // Returning true keeps the event from the default handling, so only this code sets the
        // status bar's text.
        if (!tip.isEmpty()) statusBar_.ShowTip(tip.toStdWString());
        else if (MenuOpen()) statusBar_.ShowTip(L"Ready");
        else statusBar_.EndTip();
        return true;
    }
    default:
        // Every other event goes to the base window's handling.
        return CWnd::WndProc(event);
    }
}

bool MainFrame::MenuOpen() const {
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return true;
    const QMenuBar* bar = menu_.GetBar();
    // bar_ is a QPointer, so GetBar returns null once the bar has been destroyed.
    return bar && bar->activeAction();
}

void MainFrame::OnSize() {
    QWidget* view = static_cast<QMainWindow*>(GetHwnd())->centralWidget();
    // There is no central widget until OnCreate sets one.
    if (!view) return;
    const QRect area = view->rect();
    // An empty area, such as that of a minimized window, collapses the splitter and leaves the
    // bar's position unchanged.
    if (area.height() <= 0 || area.width() <= 0) {
        splitter_.MoveTo(0, 0, 0, 0, false);
        return;
    }
    // Example: an area of 700 x 400 at 0,0 gives MoveTo(0, 0, 700, 400), and the next line puts
    // the bar at 200.
    splitter_.MoveTo(area.left(), area.top(), area.left() + area.width(), area.top() + area.height(), false);
    // The bar goes back to the middle at every change of size.
    splitter_.SetPosition(area.height() / 2);
    view->update();
}

void MainFrame::OnCommand(int id, int code) {
    // A command id with code BN_CLICKED goes to OnMenuCommand. The account list's own id with
    // LBN_DBLCLK edits the selection. Any other pair is ignored.
    if (code == BN_CLICKED) OnMenuCommand(id);
    else if (id == AccountsView::kId && code == LBN_DBLCLK) EditAccount();
}

void MainFrame::OnMenuCommand(int id) {
    switch (id) {
    case kExit:
        Destroy();
        break;
    case kNewAccount:
        NewAccount();
        break;
    case kEditAccount:
        EditAccount();
        break;
    case kDeleteAccount:
        DeleteAccount();
        break;
    case kPause: {
        const ServiceControl service;
        if (service.IsRunning()) {
            service.Pause();
        } else {
            Desktop().MessageBox(GetHwnd(), L"The Tavrel service is not running.", L"", DesktopServices::Buttons::Ok,
                                 DesktopServices::Icon::Exclamation);
        }
        break;
    }
    case kResume: {
        const ServiceControl service;
        // A stopped service is started; any other state, whether paused or pending, is sent
        // Continue.
        if (service.IsStopped()) service.Start();
        else service.Continue();
        break;
    }
    case kCheckNow:
        EventCheckMail().Pulse();
        break;
    case kOpenConfigFolder:
        OpenOnDesktop(GetHwnd(), L"The config folder", GetDataFolder());
        break;
    case kOptions:
        ShowOptions();
        break;
    case kHelp:
        OpenHelp(GetHwnd(), help::kMainWindow);
        break;
    case kWebSite:
        OpenOnDesktop(GetHwnd(), L"The web site", WebSite());
        break;
    case kAbout:
        AboutDialog(GetHwnd()).DoModal();
        break;
    // Ids without a case of their own do nothing.
    default:
        break;
    }
}

void MainFrame::NewAccount() {
    // This throws before the chooser opens, so no account is made that could not be saved.
    RefuseUnreadConfiguration();
    const auto object = SelectNewObject(GetHwnd(), KindList::kAccounts, L"Select Queue Type");
    // A null object means no kind was chosen, and nothing changes.
    if (!object) return;
    // Every prototype in the account list is a queue kind (Pop3Queue or IMAPQueue).
    auto queue = CheckedCast<IQueue>(object, TV_HERE);
    // The new queue is added and saved only when the wizard finishes; otherwise the object is
    // dropped.
    if (queue->RunWizard(this)) {
        config_.GetQueues().Add(queue);
        SaveAccounts();
    }
    // Check Now may now be enabled, since an account can exist.
    ShowServiceState(0);
}

void MainFrame::EditAccount() {
    const int selected = SelectedAccount();
    // With no selection nothing is edited, and the configuration is not checked.
    if (selected < 0) return;
    RefuseUnreadConfiguration();
    // The wizard runs on the queue held in config_, and only a finished wizard saves.
    if (config_.GetQueues().GetQueue(selected)->RunWizard(this)) SaveAccounts();
}

void MainFrame::DeleteAccount() {
    const int selected = SelectedAccount();
    if (selected < 0) return;
    RefuseUnreadConfiguration();
    if (Desktop().MessageBox(GetHwnd(), L"Are you sure you want to delete this account?", L"Tavrel",
                             DesktopServices::Buttons::YesNo, DesktopServices::Icon::None) != IDYES) {
        return;
    }
    // The row selected in the list is used as the queue's index in config_. RefillAccounts fills
    // the list from config_ after every change.
    config_.GetQueues().Remove(selected);
    SaveAccounts();
    // Check Now may be disabled if this was the last account.
    ShowServiceState(0);
}

void MainFrame::ShowOptions() {
    RefuseUnreadConfiguration();
    EditOptions(GetHwnd(), config_);
}

void MainFrame::RefuseUnreadConfiguration() const {
    // configProblem_ is set only by LoadConfiguration's failure, and nothing here clears it, so
    // every save is refused until the manager is started again.
    if (!configProblem_) return;
    throw Exception(L"The configuration file " + GetConfigPath() +
                    L" could not be read when Tavrel started, so nothing is saved over it: " + *configProblem_);
}

void MainFrame::SaveAccounts() {
    try {
        // After a failed save, config_ still holds the change. The list is refilled to show it,
        // and the error goes on to the caller.
        SaveConfig(config_);
    } catch (...) {
        RefillAccounts();
        throw;
    }
    RefillAccounts();
}

void MainFrame::RefillAccounts() { accounts_.Refill(config_); }

int MainFrame::SelectedAccount() const { return accounts_.GetSelection(); }

void MainFrame::ConnectAccountList() {
    auto* list = qobject_cast<QAbstractItemView*>(accounts_.GetHwnd());
    // If the accounts view is not an item view, no double click, Enter key or selection handling
    // is connected.
    if (!list) return;
    // A double click or Enter on an account edits it. Only doubleClicked: a double click also
    // emits activated, which would open the wizard a second time.
    const auto edit = [this] { Guarded([&] { DispatchCommand(AccountsView::kId, LBN_DBLCLK); }); };
    QObject::connect(list, &QAbstractItemView::doubleClicked, list, edit);
    if (QItemSelectionModel* selection = list->selectionModel()) {
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, list,
                         [this] { Guarded([&] { UpdateAccountCommands(); }); });
    }
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt::WidgetShortcut makes Enter edit only while the list has the keyboard focus. The
        // shortcut is a child of the list and goes with it.
        auto* enter = new QShortcut(QKeySequence(key), list, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(enter, &QShortcut::activated, list, edit);
    }
}

void MainFrame::UpdateAccountCommands() {
    // This is called from the selection signal and from ShowServiceState, and does nothing before
    // the window exists.
    if (!GetHwnd()) return;
    // A click on the list's empty space clears the selection: Edit and Delete then have nothing to
    // act on and say so by being off.
    const bool selected = SelectedAccount() >= 0;
    EnableCommand(kEditAccount, selected);
    EnableCommand(kDeleteAccount, selected);
    EnableCommand(kCheckNow, config_.GetQueues().GetCount() > 0);
}

void MainFrame::EnableCommand(int id, bool enable) {
    toolbar_.EnableButton(id, enable);
    menu_.EnableItem(id, enable);
}

void MainFrame::ShowServiceState(std::uint32_t state) {
    if (!GetHwnd()) return;
    UpdateAccountCommands();
    // 0 means "read the state now": the commands and the log callback pass 0, while the status
    // thread passes the state it saw.
    if (state == 0) state = ServiceControl::ReadState();
    // The log reaches a service that the service manager calls stopped: one started by hand,
    // in the foreground. Neither Pause nor Resume can reach it.
    if (state == svc::kStopped && logConnected_) state = 0;
    EnableCommand(kPause, state == svc::kRunning);
    // Pending states turn both commands off. Resume covers both cases because OnMenuCommand starts
    // a stopped service and continues a paused one.
    EnableCommand(kResume, state == svc::kPaused || state == svc::kStopped);
    statusBar_.SetText(StateText(state));
}

std::wstring MainFrame::StateText(std::uint32_t state) {
    switch (state) {
    case svc::kStopped:
        return L"Service is stopped.";
    case svc::kStartPending:
        return L"Service is starting.";
    case svc::kStopPending:
        return L"Service is stopping.";
    case svc::kRunning:
        return L"Service is running.";
    case svc::kContinuePending:
        return L"Service is resuming.";
    case svc::kPausePending:
        return L"Service is pausing.";
    case svc::kPaused:
        return L"Service is paused.";
    default:
        // Any value without a case of its own gets this text.
        return L"Service status unknown.";
    }
}

// TAVREL_WEB_SITE is a narrow UTF-8 string set at build time; it is widened here.
std::wstring MainFrame::WebSite() { return ToWide(TAVREL_WEB_SITE, CP_UTF8); }

std::wstring MainFrame::WebSiteHost() {
    std::wstring host = WebSite();
    if (const auto scheme = host.find(L"://"); scheme != std::wstring::npos) host.erase(0, scheme + 3);
    if (const auto end = host.find_first_of(L"/:?#"); end != std::wstring::npos) host.erase(end);
    return host;
}
