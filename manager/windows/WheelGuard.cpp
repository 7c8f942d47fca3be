#include "manager/windows/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// The part of Qt::WheelFocus beyond click and Tab.
constexpr int kFocusByWheel = Qt::WheelFocus & ~Qt::StrongFocus;

// Set on a control while the user has given it the focus.
constexpr const char* kGivenProperty = "tavrelFocusGiven";

// The focus is on the control or inside it (the editor of a spin box or of an editable list).
bool HasFocusWithin(const QWidget* control) {
    if (control->hasFocus()) return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && control->isAncestorOf(focus);
}

// The control whose focus an event of `widget` concerns: a spin box's editor passes its focus on.
QWidget* CoveredControl(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (WheelGuard::Covers(w)) return w;
    return nullptr;
}

// Whether the user gave the focus with this change, or took it away: a click, a mnemonic, the
// return from the control's own list, or Tab while the user's Tab key is handled (a wizard also
// names Tab when it focuses a page's first control). A window that becomes active again gives
// back what the user had given; any other change is the program's own.
void FollowFocus(QWidget* control, const QFocusEvent& event, bool tabKey) {
    bool given = false;
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason:
        return;
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::PopupFocusReason:
        given = true;
        break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        given = tabKey;
        break;
    default:
        break;
    }
    // A list's own popup takes the focus for a moment and gives it back.
    if (event.lostFocus() && event.reason() == Qt::PopupFocusReason) return;
    control->setProperty(kGivenProperty, event.gotFocus() && given);
}

}  // namespace

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

bool WheelGuard::Covers(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish: {
        // Qt gives the focus to a control under a turning wheel before anyone sees the turn: the
        // policy is the only place to stop it. Polishing comes before a control is first shown.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (Covers(widget)) {
            widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~kFocusByWheel));
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        tabKey_ = event->type() == QEvent::KeyPress && (key == Qt::Key_Tab || key == Qt::Key_Backtab);
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (QWidget* control = CoveredControl(qobject_cast<QWidget*>(watched)))
            FollowFocus(control, *static_cast<QFocusEvent*>(event), tabKey_);
        if (event->type() == QEvent::FocusIn) tabKey_ = false;
        return false;
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!Covers(widget) || (HasFocusWithin(widget) && widget->property(kGivenProperty).toBool())) return false;
        // Not handled here: Qt hands an ignored turn to the parent, and so on up to the window.
        event->ignore();
        return true;
    }
    default:
        return false;
    }
}
