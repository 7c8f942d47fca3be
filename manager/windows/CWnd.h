#pragma once
#include "common/actions/IAction.h"

#include <QPointer>

#include <string>

class QAction;
class QEvent;
class QPainter;
class QWidget;

// What a window is made with.
struct CreateParams {
    std::wstring windowName;
    // Position and size; when the width or the height is 0 the desktop chooses all four.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The child identifier, which becomes the window's object name; 0 for none.
    int id = 0;
    bool visible = true;
    // Used when Create is given no parent.
    QWidget* parent = nullptr;
};

// Base of every window that the manager makes itself: the main window and its panes, the dialogs
// and the wizard. The object outlives its window; the window's events come to the virtual
// handlers below, each inside the framework's boundary, so that no exception reaches Qt.
class CWnd : public EditParent {
public:
    // When there is no application object the error is shown and the object is made all the same.
    CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // Destroys the window if it still exists and forgets every binding of this object.
    ~CWnd() override;

    // Makes the window: PreCreate on the creation parameters, then CreateEx. Errors are shown;
    // returns the window, null when none was made.
    virtual QWidget* Create(QWidget* parent);
    virtual QWidget* GetHwnd() const;
    // A command from a menu, a tool bar, a child control or a worker.
    virtual void OnCommand(int id, int code);
    virtual void PreCreate(CreateParams& params);
    // The window exists but is not shown yet.
    virtual void OnCreate();
    virtual void AfterCreate();
    // Draws the window (framework windows only, not standard controls).
    virtual void OnPaint(QPainter& painter);
    // Every event of a framework window but painting; true when handled. The base handles the
    // close request: OnClose, and the window closes when OnClose destroyed it.
    virtual bool WndProc(QEvent* event);
    // The user asked to close the window; the base destroys it.
    virtual void OnClose();
    // The window is being destroyed (by Destroy, with its parent, or at the end of the program).
    virtual void OnDestroy();
    // Routes a command: the base calls OnCommand; dialogs take OK, Cancel and Help first.
    virtual void DispatchCommand(int id, int code);

    // Makes the window with these parameters. Errors are shown; returns the window.
    QWidget* CreateEx(const CreateParams& params, QWidget* parent);
    // Hides the window at once and deletes it once the current event is done; OnDestroy runs now.
    void Destroy();
    void ShowWindow(bool show);
    void MoveWindow(int x, int y, int width, int height);
    // The whole caption.
    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& text);
    // Null gives this object; any other window the object bound to it, or null.
    CWnd* GetObjectForHandle(const QWidget* window);
    QWidget* GetParent() const { return parent_; }

protected:
    // The window for these parameters: by default a plain framework window. Panes that are
    // standard controls return one; their events do not come through WndProc.
    virtual QWidget* MakeWindow(const CreateParams& params, QWidget* parent);
    // Binds a window made elsewhere (a dialog's, the wizard's) to this object.
    void Attach(QWidget* window);
    // Forgets the window without destroying it.
    void Detach();
    // Runs DispatchCommand(id, 0) when the action is triggered.
    void ConnectCommand(QAction* action, int id);

    CreateParams params_;
    QPointer<QWidget> parent_;

private:
    QPointer<QWidget> window_;
};
