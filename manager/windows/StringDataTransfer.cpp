/*
 * Copies a string setting to and from a text control or a drop-down list, trimming the control's
 * text on the way back unless told to keep it whole.
 */
#include "manager/windows/StringDataTransfer.h"

#include "base/Strings.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"

#include <QComboBox>

StringDataTransfer::StringDataTransfer(std::wstring* setting, int control, Spaces spaces)
    : setting_(setting), control_(control), spaces_(spaces) {}

void StringDataTransfer::ToControl(QWidget* window) {
    QWidget* control = TransferControl(window, control_);
    // A drop-down list is matched against its entries rather than having its text set; a value
    // with no matching entry leaves the current selection.
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        const int found = FindListEntry(list, *setting_);
        if (found >= 0) list->setCurrentIndex(found);
    } else {
        SetControlText(control, *setting_);
    }
}

void StringDataTransfer::FromControl(QWidget* window) {
    const std::wstring text = GetControlText(TransferControl(window, control_));
    *setting_ = spaces_ == Spaces::Keep ? text : Trim(text);
}
