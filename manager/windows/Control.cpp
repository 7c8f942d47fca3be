/*
 * Gives a custom control its base behaviour: empty handlers, and SendCommand and Guard, which run
 * code inside Guarded tied to the control's window. GetControlObject finds a numbered child and
 * returns its control object.
 */
#include "manager/windows/Control.h"

#include "base/Exception.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/ControlWindow.h"
#include "manager/windows/Controls.h"
#include "base/SystemErrorText.h"

Control::Control(QWidget* window) : window_(window) {}

Control::~Control() = default;

void Control::OnEnable(bool) {}

void Control::OnCommand(int, int, QWidget*) {}

void Control::OnPaint(QPainter&) {}

void Control::OnCreate() {}

void Control::OnVScroll(int, int) {}

void Control::SendCommand(int id, int code, QWidget* from) {
    Guard([&] { OnCommand(id, code, from); });
}

bool Control::Guard(const std::function<void()>& body) { return Guarded(body, window_); }

Control* GetControlObject(const QWidget* window, int id) {
    QWidget* found = FindControl(window, id);
    if (!found) throw Exception(platform::errors::kControlNotFound, 127, L"control");
    // A widget with the id that is not a ControlWindow gives null rather than an exception.
    auto* control = dynamic_cast<ControlWindow*>(found);
    return control ? control->GetControl() : nullptr;
}
