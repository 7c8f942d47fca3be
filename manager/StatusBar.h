#pragma once
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include <string>

class QMainWindow;

// The main window's status bar: one text, with a size grip. A menu item's tip is shown over the
// text while the item is highlighted; the text comes back when the tip ends.
class StatusBar {
public:
    void Create(QMainWindow* window);
    void SetText(const std::wstring& text);
    void ShowTip(const std::wstring& tip);
    void EndTip();
    // What the bar shows: the tip while there is one, else the text.
    std::wstring GetText() const;
    QStatusBar* GetHwnd() const { return bar_; }

private:
    QPointer<QStatusBar> bar_;
    QPointer<QLabel> text_;
};
