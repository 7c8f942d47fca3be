/*
 * Registers the Run Program dialog template once and binds the program, parameters and timeout of
 * RunProgramSettings to their edits. The program must be given and not be a network path, the
 * parameters must pass the template check, and the timeout must lie in RunProgram's range. Browse
 * puts a chosen program into the program edit.
 */
#include "manager/RunProgramDialog.h"

#include "common/actions/ActionRunProgram.h"
#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DesktopServices.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NotNetworkPathValidator.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/TemplateBuilder.h"

#include <QLineEdit>
#include "manager/windows/TemplateValidator.h"

namespace {

// Paths and template texts are long: room for a good part of one.
constexpr int kProgramPathWidth = 360;

void RegisterRunProgramDialogTemplate() {
    if (DialogTemplates::IsRegistered(RunProgramDialog::kTemplate)) return;
    DialogTemplates::Register(RunProgramDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Run Program");
        auto group = b.Group(L"Program Details");
        group.Label(L"Program:", RunProgramDialog::kProgram);
        auto program = group.Row();
        // Wide enough to show a good part of a long path.
        program.Edit(RunProgramDialog::kProgram)->setMinimumWidth(kProgramPathWidth);
        program.Button(RunProgramDialog::kBrowse, L"Browse ...");
        group.Label(L"Parameters:", RunProgramDialog::kParameters);
        group.Edit(RunProgramDialog::kParameters);
        auto timeout = group.Row();
        timeout.Label(L"Timeout (seconds)", RunProgramDialog::kTimeout);
        timeout.Edit(RunProgramDialog::kTimeout);
        b.StandardButtons();
    });
}

}  // namespace

RunProgramDialog::RunProgramDialog(QWidget* owner, RunProgramSettings& settings) : Dialog(kTemplate, owner) {
    RegisterRunProgramDialogTemplate();
    AddDataTransfer(MakeDataTransfer(&settings.program, kProgram));
    AddDataTransfer(MakeDataTransfer(&settings.parameters, kParameters));
    AddDataTransfer(MakeDataTransfer(&settings.timeout, kTimeout));
    // The program edit has two validators, one against network paths and one against a blank text.
    AddValidator(std::make_shared<NotNetworkPathValidator>(kProgram, this));
    AddValidator(std::make_shared<NotBlankValidator>(kProgram, this, L"Select the program to run."));
    AddValidator(std::make_shared<TemplateValidator>(kParameters, this));
    // The range checked is RunProgram::kMinTimeout to kMaxTimeout; the message only names it.
    AddValidator(std::make_shared<NumberRangeValidator>(kTimeout, this, L"Timeout must be between 1 and 86400 seconds.",
                                                        RunProgram::kMinTimeout, RunProgram::kMaxTimeout));
}

void RunProgramDialog::OnCommand(int id, int code) {
    // Only a click on Browse opens the file dialog.
    if (id != kBrowse || code != BN_CLICKED) return;
    DesktopServices::FileDialog files;
    files.filterName = L"Programs";
    files.filterPattern = L"*";
    files.executablesOnly = true;
    // Cancelling leaves no value, so the program text stays as it was.
    if (const auto chosen = Desktop().GetOpenFileName(GetHwnd(), files)) SetControlText(GetDlgItem(kProgram), *chosen);
}

void RunProgramDialog::OnHelp() { OpenHelp(GetHwnd(), help::kRunProgram); }
