/*
 * The dialog of a print attachments action: only the shared printer group and the standard
 * buttons. Its template is registered the first time the dialog is constructed. Editing goes
 * through EditPrintAction, so the action changes only after OK, and Help opens the print
 * attachments topic.
 */
#include "manager/PrintAttachmentsDialog.h"

#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"

namespace {

void RegisterPrintAttachmentsDialogTemplate() {
    // Each construction calls this, so the check keeps the template from being registered twice.
    if (DialogTemplates::IsRegistered(PrintAttachmentsDialog::kTemplate)) return;
    DialogTemplates::Register(PrintAttachmentsDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Print Attachments");
        PrinterDialog::BuildPrinterGroup(b);
        b.StandardButtons();
    });
}

}  // namespace

PrintAttachmentsDialog::PrintAttachmentsDialog(QWidget* owner, PrintAttachmentsSettings& settings)
    : PrinterDialog(kTemplate, owner, &settings.printername, settings.devmode) {
    // This runs in the constructor, before DoModal builds the window from kTemplate.
    RegisterPrintAttachmentsDialogTemplate();
}

void PrintAttachmentsDialog::OnHelp() { OpenHelp(GetHwnd(), help::kPrintAttachments); }

bool EditPrintAttachments(PrintAttachments& action, QWidget* owner) {
    return EditPrintAction<PrintAttachmentsDialog>(action, owner);
}
