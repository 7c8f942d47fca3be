/*
 * Re-runs the editor's layout on each resize and sends wheel events to the scroll bar while it is
 * enabled. Otherwise the event goes to QWidget's default handling, which leaves it to the parent.
 */
#include "manager/RulesViewport.h"

#include "manager/windows/Boundary.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

RulesViewport::RulesViewport(QWidget* parent, QScrollBar* bar, std::function<void()> resized)
    : QWidget(parent), bar_(bar), resized_(std::move(resized)) {}

void RulesViewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resized_) Guarded(resized_, this);
}

void RulesViewport::wheelEvent(QWheelEvent* event) {
    if (bar_ && bar_->isEnabled()) {
        QCoreApplication::sendEvent(bar_, event);
    } else {
        QWidget::wheelEvent(event);
    }
}
