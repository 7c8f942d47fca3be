#pragma once
#include "manager/windows/IDataTransfer.h"

#include <cstdint>
#include <vector>

// The position of the chosen button of a radio group.
class RadiodataTransfer : public IDataTransfer {
public:
    RadiodataTransfer(std::int32_t* setting, std::vector<int> controls);
    RadiodataTransfer(const RadiodataTransfer&) = delete;
    RadiodataTransfer& operator=(const RadiodataTransfer&) = delete;

    // Ticks the button at the setting's position; a position outside the group throws
    // std::out_of_range.
    void ToControl(QWidget* window) override;
    // The position of the first ticked button; with none ticked the setting stays.
    void FromControl(QWidget* window) override;
    void KeepSetting() override { kept_ = *setting_; }
    void RestoreSetting() override { *setting_ = kept_; }

private:
    std::vector<int> controls_;
    std::int32_t* setting_;
    std::int32_t kept_ = 0;
};
