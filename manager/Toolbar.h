#pragma once
#include <QAction>
#include <QPointer>
#include <QToolBar>

#include <map>
#include <string>

class CWnd;
class QMainWindow;

// The main window's tool bar: 32 x 32 buttons with a text under the picture, each with its own
// picture for the disabled state, and a tool tip per command id.
class Toolbar {
public:
    Toolbar() = default;
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    // Makes the bar at the top of `window`; the buttons dispatch their ids to `target`.
    void Create(QMainWindow* window, CWnd* target);
    // `image` indexes the pictures: normal icon kNormal[image], disabled icon kDisabled[image].
    void AddButton(const std::wstring& text, const std::wstring& tip, int image, int id);
    void AddSeparator();
    void EnableButton(int id, bool enable);
    bool IsButtonEnabled(int id) const;
    // The button's tool tip; empty when the id has none.
    std::wstring GetTip(int id) const;
    QToolBar* GetHwnd() const { return bar_; }

    static constexpr int kNormal[] = {104, 109, 108, 107, 111, 112};
    static constexpr int kDisabled[] = {130, 131, 132, 129, 133, 134};

private:
    QPointer<QToolBar> bar_;
    CWnd* target_ = nullptr;
    std::map<int, QPointer<QAction>> buttons_;
    std::map<int, std::wstring> tips_;
};
