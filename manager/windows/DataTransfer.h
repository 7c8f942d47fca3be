#pragma once
#include "manager/windows/IDataTransfer.h"

#include <cstdint>
#include <memory>
#include <string>

// A bool, a whole number or a text bound to a control. The kind of control decides what the value
// means: ticked or not for a check box or radio button, the selected position for a drop-down
// list, the text for anything else. A value type bound to a control kind that it has no meaning
// for throws "Unexpected".
template <class Value>
class DataTransfer : public IDataTransfer {
public:
    DataTransfer(Value* setting, int control) : setting_(setting), control_(control) {}
    DataTransfer(const DataTransfer&) = delete;
    DataTransfer& operator=(const DataTransfer&) = delete;

    void ToControl(QWidget* window) override;
    // A text field whose text does not read as the value type (letters in a number, an empty
    // number) leaves the setting as it was: refusing such input is the validators' work.
    void FromControl(QWidget* window) override;
    void KeepSetting() override { kept_ = *setting_; }
    void RestoreSetting() override { *setting_ = kept_; }

private:
    Value* setting_;
    int control_;
    Value kept_{};
};

extern template class DataTransfer<bool>;
extern template class DataTransfer<std::int32_t>;
extern template class DataTransfer<std::wstring>;

template <class Value>
std::shared_ptr<IDataTransfer> MakeDataTransfer(Value* setting, int control) {
    return std::make_shared<DataTransfer<Value>>(setting, control);
}

// The control `id` of `window`; throws the system-error Exception (source datatransfer, line 276)
// when there is none.
QWidget* TransferControl(QWidget* window, int id);
