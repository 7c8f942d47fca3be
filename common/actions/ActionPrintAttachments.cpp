/*
 * Stores the printer name and device mode. The default constructor fills in the system's default
 * printer. The Stored constructor skips that, so a stored name is read instead.
 */
#include "common/actions/ActionPrintAttachments.h"

#include "common/actions/ActionPrinter.h"

namespace {
constexpr ActionField<PrintAttachments::Settings> kPrintAttachmentsFields[] = {
    {L"printername", &PrintAttachments::Settings::printername},
    {L"devmode", &PrintAttachments::Settings::devmode},
};
}  // namespace

const ActionTable<PrintAttachments::Settings> PrintAttachments::kTable{L"printattachments", kPrintAttachmentsFields};

PrintAttachments::PrintAttachments() { settings_.printername = GetDefaultPrinterName(); }

std::wstring PrintAttachments::GetName(bool detailed) const {
    return detailed ? L"Print Attachments (" + settings_.printername + L")" : L"Print Attachments";
}
