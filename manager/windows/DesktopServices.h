#pragma once
#include "base/Result.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;

// Everything the manager asks of the desktop besides its own windows: message boxes, file dialogs,
// the help window, sounds and opening folders or web pages. One object serves the whole program;
// tests put one in that records the calls and answers from a script, so that nothing blocks.
class DesktopServices {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Error, Exclamation, Information, Question };

    struct FileDialog {
        std::wstring title;          // empty: the desktop's own title
        std::wstring filterName;     // e.g. "Sounds"
        std::wstring filterPattern;  // e.g. "*.wav"; several separated by ';'
        std::wstring defaultExtension;
        std::wstring initialName;
        // Lists only files that the user may run (and the folders to reach them): a program is
        // told by its mode, not by its name.
        bool executablesOnly = false;
    };

    virtual ~DesktopServices() = default;

    // Shows a modal box over `owner` (null: no owner) and returns the button pressed: IDOK, IDYES
    // or IDNO. An empty caption is the desktop's default caption.
    virtual int MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, Buttons buttons,
                           Icon icon) = 0;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::wstring> GetOpenFileName(QWidget* owner, const FileDialog& dialog) = 0;
    virtual std::optional<std::wstring> GetSaveFileName(QWidget* owner, const FileDialog& dialog) = 0;
    // Shows the help page `page` (an HTML file) for a topic in the help window.
    virtual void ShowHelp(QWidget* owner, int topic, const std::wstring& page) = 0;
    // Starts playing a sound file on the program's player and returns while it plays; a sound still
    // playing stops. Throws the system-error Exception when the file or the device fails.
    virtual void PlaySound(const std::wstring& file);
    // Opens a folder in the file manager or a web address in the browser; the failure says why when
    // the desktop has no program for it or the program could not be started.
    virtual platform::Result<void> Open(const std::wstring& folderOrUrl) = 0;
};

// The services in use. Until one is installed, the desktop's own (Qt's dialogs, the help window).
DesktopServices& Desktop();
// Replaces the services in use; null puts the desktop's own back.
void SetDesktop(std::shared_ptr<DesktopServices> services);
