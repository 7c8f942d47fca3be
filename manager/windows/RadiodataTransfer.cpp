/*
 * Binds an index setting to a group of radio buttons given by their control ids in order.
 */
#include "manager/windows/RadiodataTransfer.h"

#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"

#include <stdexcept>
#include <utility>

RadiodataTransfer::RadiodataTransfer(std::int32_t* setting, std::vector<int> controls)
    : controls_(std::move(controls)), setting_(setting) {}

void RadiodataTransfer::ToControl(QWidget* window) {
    // A negative position is rejected explicitly, because casting it to size_t would wrap; a
    // position at or past the group's size throws from at.
    if (*setting_ < 0) throw std::out_of_range("radio button position out of range");
    // With three buttons, a setting of 2 ticks the third.
    SetChecked(TransferControl(window, controls_.at(static_cast<std::size_t>(*setting_))), true);
}

void RadiodataTransfer::FromControl(QWidget* window) {
    // The first ticked button wins, so if two were ticked the lower position is stored.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (IsChecked(TransferControl(window, controls_[i]))) {
            *setting_ = static_cast<std::int32_t>(i);
            return;
        }
    }
}
