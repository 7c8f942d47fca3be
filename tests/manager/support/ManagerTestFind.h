/*
 * Finds a control of `window` by id through FindControl and casts it; a missing or mistyped
 * control logs a warning and returns null.
 */
#pragma once
#include "manager/windows/Controls.h"

#include <QTest>
#include <QWidget>

namespace managertest {

template <class Widget>
Widget* Find(QWidget* window, int id) {
    auto* control = qobject_cast<Widget*>(FindControl(window, id));
    if (!control) qWarning("control %d not found", id);
    return control;
}

}  // namespace managertest
