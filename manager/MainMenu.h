#pragma once
#include <QAction>
#include <QMenuBar>
#include <QPointer>

#include <map>
#include <memory>
#include <string>

class CWnd;
class QMainWindow;
class QMenu;

// The main window's menu bar: popups of items, each item a command id with a text (its mnemonic
// marked with '&') and a tip for the status bar. Built whole before it is attached to the window.
class MainMenu {
public:
    MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;
    ~MainMenu();

    void AddPopup(const std::wstring& title);
    // To the last popup; each item's triggering dispatches its id to `target` once attached.
    void AddItem(int id, const std::wstring& text, const std::wstring& tip);
    void AddSeparator();

    // Hands the bar to the window, whose commands the items run from now on.
    void Attach(QMainWindow* window, CWnd* target);
    // Greys or enables the item; an unknown id throws Exception "Menu item does not exist".
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    // The item's tip; empty when the id has none.
    std::wstring GetTip(int id) const;
    QMenuBar* GetBar() const { return bar_; }

private:
    // Owned here until attached, then by the window.
    std::unique_ptr<QMenuBar> unattached_;
    QPointer<QMenuBar> bar_;
    QMenu* lastPopup_ = nullptr;
    std::map<int, QPointer<QAction>> items_;
    std::map<int, std::wstring> tips_;
};
