#pragma once
#include "manager/windows/Dialog.h"

struct SaveMessageSettings;

// Edits a save action: the path of the file to write, a template text that must be given, must
// compile and must not lie on another machine.
class SaveMessageFileDialog : public Dialog {
public:
    static constexpr int kTemplate = 142;
    static constexpr int kPath = 1006;

    SaveMessageFileDialog(QWidget* owner, SaveMessageSettings& settings);

    void OnHelp() override;
};
