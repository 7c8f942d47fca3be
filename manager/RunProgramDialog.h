#pragma once
#include "manager/windows/Dialog.h"

struct RunProgramSettings;

// Edits a run-program action: the program (given, on this machine), its parameters (a template
// text that must compile) and the seconds to wait for it, from 1 to a day. Browse picks a program.
class RunProgramDialog : public Dialog {
public:
    static constexpr int kTemplate = 143;
    static constexpr int kBrowse = 1004;
    static constexpr int kProgram = 1006;
    static constexpr int kTimeout = 1009;
    static constexpr int kParameters = 1018;

    RunProgramDialog(QWidget* owner, RunProgramSettings& settings);

    void OnCommand(int id, int code) override;
    void OnHelp() override;
};
