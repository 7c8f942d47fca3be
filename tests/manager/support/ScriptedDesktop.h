#pragma once
#include "manager/windows/DesktopServices.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The desktop of the manager's tests: records every call and answers from a script, so that no
// test waits for a person. Sounds are recorded and then played on the program's player, which the
// tests point at a device that needs no sound card.
class ScriptedDesktop : public DesktopServices {
public:
    struct Call {
        std::string kind;  // "box", "open", "save", "help", "sound", "open-url"
        QWidget* owner = nullptr;
        std::wstring text;     // box text, help page, sound file or address
        std::wstring caption;  // box caption, dialog title
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        int topic = 0;
    };

    std::vector<Call> calls;
    // What each open or save dialog was asked to show, in order.
    std::vector<FileDialog> fileDialogs;
    // Answers of the next boxes (IDOK, IDYES, IDNO); when empty, IDOK or IDYES.
    std::deque<int> boxAnswers;
    // Answers of the next file dialogs; when empty, cancelled.
    std::deque<std::optional<std::wstring>> fileAnswers;
    // The answer of Open: when set, the desktop has no program to open anything.
    std::optional<platform::Error> openFailure;
    // Run inside each box, while it would be open.
    std::function<void(const Call&)> duringBox;

    int MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<std::wstring> GetOpenFileName(QWidget* owner, const FileDialog& dialog) override;
    std::optional<std::wstring> GetSaveFileName(QWidget* owner, const FileDialog& dialog) override;
    void ShowHelp(QWidget* owner, int topic, const std::wstring& page) override;
    void PlaySound(const std::wstring& file) override;
    platform::Result<void> Open(const std::wstring& folderOrUrl) override;

    std::vector<Call> Boxes() const;

private:
    std::optional<std::wstring> NextFileAnswer();
};
