#include "manager/MainFrame.h"

#include "common/Files.h"
#include "common/VersionInfo.h"
#include "manager/Icons.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/RoutedWindow.h"

#include <QMainWindow>

MainFrame::MainFrame() = default;

QWidget* MainFrame::MakeWindow(const CreateParams&, QWidget* parent) {
    auto* window = new RoutedWindow<QMainWindow>(this, parent);
    window->resize(720, 520);
    return window;
}

void MainFrame::OnCreate() {
    const VersionInfo version(GetModuleFilePath());
    SetWindowText(L"Tavrel " + std::to_wstring(version.GetMajor()) + L"." + std::to_wstring(version.GetMinor()) +
                  L" (" + std::to_wstring(version.GetBuildNumber()) + L")");
    GetHwnd()->setWindowIcon(LoadIcon(102));
}

void MainFrame::OnDestroy() { PostQuitMessage(0); }
