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

void RulesViewport::ScrollOverList(QWidget* list) { list->installEventFilter(this); }

void RulesViewport::wheelEvent(QWheelEvent* event) {
    if (bar_ && bar_->isEnabled()) {
        QCoreApplication::sendEvent(bar_, event);
    } else {
        QWidget::wheelEvent(event);
    }
}

bool RulesViewport::eventFilter(QObject* watched, QEvent* event) {
    auto* list = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !list || list->hasFocus()) return QWidget::eventFilter(watched, event);
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
}
