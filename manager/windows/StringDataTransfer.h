#pragma once
#include "manager/windows/IDataTransfer.h"

#include <string>

// A text bound to a text field or to the text of a drop-down list's entry: ToControl selects the
// first entry equal to the text ignoring case (and leaves the selection alone when there is none).
class StringDataTransfer : public IDataTransfer {
public:
    StringDataTransfer(std::wstring* setting, int control);
    StringDataTransfer(const StringDataTransfer&) = delete;
    StringDataTransfer& operator=(const StringDataTransfer&) = delete;

    void ToControl(QWidget* window) override;
    // The control's text without white space at its ends; for a list, its selected entry's.
    void FromControl(QWidget* window) override;
    void KeepSetting() override { kept_ = *setting_; }
    void RestoreSetting() override { *setting_ = kept_; }

private:
    std::wstring* setting_;
    int control_;
    std::wstring kept_;
};
