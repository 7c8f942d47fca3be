/*
 * Hosts a Control inside a QWidget: the constructor builds the object through the factory, and the
 * event overrides pass enable changes and painting to it inside guards.
 */
#include "manager/windows/ControlWindow.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Control.h"
#include "manager/windows/QtText.h"

#include <QEvent>
#include <QPainter>

ControlWindow::ControlWindow(const Factory& factory, const std::wstring& text, QWidget* parent) : QWidget(parent) {
    setWindowTitle(ToQt(text));
    // The title is set before the factory runs, so the new control can read it; a factory
    // returning null leaves a plain widget.
    control_ = factory(this);
    if (control_) control_->Guard([this] { control_->OnCreate(); });
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && control_) {
        control_->Guard([this] { control_->OnEnable(isEnabled()); });
    }
}

void ControlWindow::paintEvent(QPaintEvent* event) {
    // The base paints first, so the control draws over the background.
    QWidget::paintEvent(event);
    if (!control_) return;
    QPainter painter(this);
    GuardedPaint([&] { control_->OnPaint(painter); }, this);
}
