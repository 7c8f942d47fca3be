#pragma once
#include "manager/AccountsView.h"
#include "manager/MainMenu.h"
#include "manager/PipeControl.h"
#include "manager/ServiceStatusThread.h"
#include "manager/SplitterWindow.h"
#include "manager/StatusBar.h"
#include "manager/Toolbar.h"
#include "manager/windows/CWnd.h"
#include "service/accounts/Config.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

// The manager's one top-level window: the accounts over the service's log with a movable bar
// between them, the menus, the tool bar and the status bar with the service's state. It holds the
// configuration that the manager edits and carries out every command of the manager. Closing it
// ends the program with exit code 0.
class MainFrame : public CWnd {
public:
    // Commands of the menus and the tool bar.
    static constexpr int kExit = 2000;
    static constexpr int kNewAccount = 2001;
    static constexpr int kEditAccount = 2002;
    static constexpr int kDeleteAccount = 2003;
    static constexpr int kPause = 2004;
    static constexpr int kResume = 2005;
    static constexpr int kCheckNow = 2006;
    static constexpr int kOpenConfigFolder = 2007;
    static constexpr int kOptions = 2008;
    static constexpr int kHelp = 2009;
    static constexpr int kWebSite = 2010;
    static constexpr int kAbout = 2011;

    MainFrame();
    ~MainFrame() override;

    void OnCreate() override;
    void OnDestroy() override;
    bool WndProc(QEvent* event) override;
    void OnCommand(int id, int code) override;

    void OnMenuCommand(int id);
    void NewAccount();
    void EditAccount();
    void DeleteAccount();
    // Shows a state of the service; 0 reads it first. Also follows the accounts (UpdateAccountCommands).
    void ShowServiceState(std::uint32_t state);
    // Edit and Delete are enabled while an account is selected, Check Now while there is one.
    void UpdateAccountCommands();
    void ShowOptions();

    // The status bar's text for a state of the service.
    static std::wstring StateText(std::uint32_t state);
    // The maker's web address (a build setting) and its host name.
    static std::wstring WebSite();
    static std::wstring WebSiteHost();

    Config& GetConfig() { return config_; }
    const MainMenu& GetMenu() const { return menu_; }
    const Toolbar& GetToolbar() const { return toolbar_; }
    const StatusBar& GetStatusBar() const { return statusBar_; }
    SplitterWindow& GetSplitter() { return splitter_; }
    PipeControl& GetLogView() { return logView_; }
    // Set when the configuration file exists but could not be read: nothing is saved over it.
    const std::optional<std::wstring>& GetConfigProblem() const { return configProblem_; }

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override;

private:
    void BuildMenu();
    void CreateToolbar();
    void OnSize();
    // A menu of the bar is open, or a title highlighted.
    bool MenuOpen() const;
    void LoadConfiguration();
    // Throws, saying why, while the configuration on disk is one that could not be read.
    void RefuseUnreadConfiguration() const;
    // Saves the accounts and refills the list, also when the save fails, so that the list always
    // shows the accounts held in memory.
    void SaveAccounts();
    void RefillAccounts();
    void ConnectAccountList();
    // The selected account's index, -1 for none.
    int SelectedAccount() const;
    void EnableCommand(int id, bool enable);

    PipeControl logView_;
    AccountsView accounts_;
    SplitterWindow splitter_{100, false};
    MainMenu menu_;
    Toolbar toolbar_;
    StatusBar statusBar_;
    Config config_;
    std::optional<std::wstring> configProblem_;
    // The log view is connected to a running service.
    bool logConnected_ = false;
    ServiceStatusThread statusThread_;
};
