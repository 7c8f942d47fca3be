#pragma once
#include "manager/MainFrame.h"
#include "manager/windows/CWinApp.h"

// The manager's application object: it owns the main window, which it creates and shows.
class ManagerApp : public CWinApp {
public:
    // Throws Exception when the main window cannot be made.
    ManagerApp();

    MainFrame& GetMainFrame() { return mainFrame_; }

private:
    MainFrame mainFrame_;
};
