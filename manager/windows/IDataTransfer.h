#pragma once

class QWidget;

// Binds one setting of the model to one control of a dialog or page (found by its identifier in
// `window`): ToControl when the window opens, FromControl when the user confirms.
class IDataTransfer {
public:
    virtual void ToControl(QWidget* window) = 0;
    virtual void FromControl(QWidget* window) = 0;
    // OK and Finish write every setting or none: each transfer keeps its setting before a pass of
    // FromControl and puts it back when a later transfer of the pass throws.
    virtual void KeepSetting() = 0;
    virtual void RestoreSetting() = 0;
    virtual ~IDataTransfer() = default;
};
