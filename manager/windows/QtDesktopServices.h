#pragma once
#include "manager/windows/DesktopServices.h"

#include <QPointer>

class HelpWindow;

// The desktop's own services: Qt's message boxes and file dialogs, the manager's help window and
// the desktop's handlers for folders and web addresses; sounds play on the program's player.
class QtDesktopServices : public DesktopServices {
public:
    QtDesktopServices();
    ~QtDesktopServices() override;

    int MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<std::wstring> GetOpenFileName(QWidget* owner, const FileDialog& dialog) override;
    std::optional<std::wstring> GetSaveFileName(QWidget* owner, const FileDialog& dialog) override;
    void ShowHelp(QWidget* owner, int topic, const std::wstring& page) override;
    platform::Result<void> Open(const std::wstring& folderOrUrl) override;

private:
    // One help window for the whole program, made on first use. It has no owner, so that it stays
    // usable while a modal dialog is open.
    QPointer<HelpWindow> help_;
};
