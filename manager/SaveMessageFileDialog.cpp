/*
 * Registers the one-field Save Message template once and binds settings.path to its edit. The path
 * carries three validators: it must not be a network path, must not be blank and must pass the
 * template check, so it can hold a dynamic path.
 */
#include "manager/SaveMessageFileDialog.h"

#include "common/actions/ActionSaveMessage.h"
#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NotNetworkPathValidator.h"
#include "manager/windows/TemplateBuilder.h"

#include <QLineEdit>
#include "manager/windows/TemplateValidator.h"

namespace {

// Paths and template texts are long: room for a good part of one.
constexpr int kFolderPathWidth = 360;

void RegisterSaveMessageFileDialogTemplate() {
    if (DialogTemplates::IsRegistered(SaveMessageFileDialog::kTemplate)) return;
    DialogTemplates::Register(SaveMessageFileDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Save Message");
        auto row = b.Group(L"File").Row();
        row.Label(L"Dynamic Path:", SaveMessageFileDialog::kPath);
        // Wide enough to show a good part of a long path.
        row.Edit(SaveMessageFileDialog::kPath)->setMinimumWidth(kFolderPathWidth);
        b.StandardButtons();
    });
}

}  // namespace

SaveMessageFileDialog::SaveMessageFileDialog(QWidget* owner, SaveMessageSettings& settings)
    : Dialog(kTemplate, owner) {
    RegisterSaveMessageFileDialogTemplate();
    AddDataTransfer(MakeDataTransfer(&settings.path, kPath));
    // All three validators check the same edit, kPath.
    AddValidator(std::make_shared<NotNetworkPathValidator>(kPath, this));
    AddValidator(std::make_shared<NotBlankValidator>(kPath, this, L"Enter the file to save the email to."));
    AddValidator(std::make_shared<TemplateValidator>(kPath, this));
}

void SaveMessageFileDialog::OnHelp() { OpenHelp(GetHwnd(), help::kSaveMessage); }
