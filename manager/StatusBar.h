#pragma once
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include <string>

class QMainWindow;

// The main window's status bar: one text, with a size grip. Qt's own status tips are kept away
// from it (the window routes them through SetText), so the text is only what was set.
class StatusBar {
public:
    void Create(QMainWindow* window);
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    QStatusBar* GetHwnd() const { return bar_; }

private:
    QPointer<QStatusBar> bar_;
    QPointer<QLabel> text_;
};
