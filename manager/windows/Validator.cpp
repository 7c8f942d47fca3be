/*
 * Finds the checked control by its id in the given window, throwing when it is absent, and reads
 * its whole text.
 */
#include "manager/windows/Validator.h"

#include "base/Exception.h"
#include "manager/windows/Controls.h"
#include "base/SystemErrorText.h"

QWidget* Validator::Control(QWidget* window) const {
    QWidget* control = FindControl(window, control_);
    if (!control) throw Exception(platform::errors::kControlNotFound, TV_HERE);
    return control;
}

std::wstring Validator::ReadText(QWidget* window) const { return GetControlText(Control(window)); }
