#pragma once
#include "common/actions/ActionPrintAttachments.h"
#include "manager/PrinterDialog.h"

// The printer of a print attachments action and its printer settings.
class PrintAttachmentsDialog : public PrinterDialog {
public:
    static constexpr int kTemplate = 124;

    PrintAttachmentsDialog(QWidget* owner, PrintAttachmentsSettings& settings);

    void OnHelp() override;
};

// Edits a print attachments action; true after OK, when the action has taken the dialog's values.
bool EditPrintAttachments(PrintAttachments& action, QWidget* owner);
