#pragma once
#include "manager/windows/CWnd.h"

#include <string>

class QListWidget;

// A read-only list of text lines that keeps at most kMaxLines, the oldest going first, and always
// shows the newest. Every operation runs on the window thread.
class ListCtrl : public CWnd {
public:
    static constexpr int kMaxLines = 1000;

    // Appends a line, drops the oldest beyond kMaxLines and scrolls the newest into view.
    void AddLine(const std::wstring& text);
    // Appends " ." to the last line, which stays the newest; nothing when the list is empty.
    void AppendToLastLine();
    void Clear();
    int GetCount() const;
    std::wstring GetLine(int index) const;
    // Every line in order, joined by "\r\n" (none after the last).
    std::wstring GetText() const;
    void DeleteLine(int index);
    void SetTopIndex(int index);

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override;
    QListWidget* List() const;
};
