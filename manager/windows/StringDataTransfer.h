#pragma once
#include "manager/windows/IDataTransfer.h"

#include <string>

// A text bound to a text field or to the text of a drop-down list's entry: ToControl selects the
// first entry equal to the text ignoring case (and leaves the selection alone when there is none).
class StringDataTransfer : public IDataTransfer {
public:
    // Whether FromControl drops white space at the ends of the text. A password keeps it: its
    // spaces are part of it.
    enum class Spaces { Trim, Keep };

    StringDataTransfer(std::wstring* setting, int control, Spaces spaces = Spaces::Trim);
    StringDataTransfer(const StringDataTransfer&) = delete;
    StringDataTransfer& operator=(const StringDataTransfer&) = delete;

    void ToControl(QWidget* window) override;
    // The control's text (trimmed unless kept whole); for a list, its selected entry's.
    void FromControl(QWidget* window) override;
    void KeepSetting() override { kept_ = *setting_; }
    void RestoreSetting() override { *setting_ = kept_; }

private:
    std::wstring* setting_;
    int control_;
    Spaces spaces_;
    std::wstring kept_;
};
