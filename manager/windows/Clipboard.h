#pragma once
#include <string>

class QClipboard;

// The desktop's clipboard, held for one exchange.
class Clipboard {
public:
    // Throws the system-error Exception (source clipboard, line 9) when there is no clipboard to
    // open.
    Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Replaces whatever the clipboard held with the text.
    void SetText(const std::wstring& text);

private:
    QClipboard* clipboard_;
};
