#pragma once
#include "base/CheckedCast.h"

#include <functional>

class QPainter;
class QWidget;

// Base of the controls that the manager draws and drives itself (the validation strip, the rules
// editor and its rows). The object lives exactly as long as its window (a ControlWindow), which
// creates it, routes its events to the handlers below and deletes it. Every handler runs inside
// the control's own boundary: what it throws is shown in a box owned by the control, and the
// control goes on.
class Control {
public:
    explicit Control(QWidget* window);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    QWidget* GetWindow() const { return window_; }

    // The window was enabled or disabled.
    virtual void OnEnable(bool enabled);
    // A command from one of the control's own children (see SendCommand).
    virtual void OnCommand(int id, int code, QWidget* from);
    // Draws the control; the base draws nothing beyond the window's background.
    virtual void OnPaint(QPainter& painter);
    // The window exists and has its text; children are made here.
    virtual void OnCreate();
    // A request of the control's vertical scroll bar (a QAbstractSlider action) and the position.
    virtual void OnVScroll(int request, int position);

    // Runs OnCommand inside the boundary; children's signals are connected to this.
    void SendCommand(int id, int code, QWidget* from);
    // Runs `body` inside the control's boundary.
    bool Guard(const std::function<void()>& body);

private:
    QWidget* window_;
};

// The control object of the custom control `id` in `window`. Throws the system-error Exception
// (source control, line 127) when there is no such control, and "Dynamic cast failure" (line 130)
// when it is not a custom control of the type asked for.
Control* GetControlObject(const QWidget* window, int id);

template <class Kind>
Kind* GetControl(const QWidget* window, int id) {
    return CheckedCast<Kind>(GetControlObject(window, id), 130, L"control");
}
