/*
 * Stores six print fields through one table. The table, not the struct's member order, decides the
 * order in which elements are written. The default constructor asks for the system's default
 * printer.
 */
#include "common/actions/ActionPrintBody.h"

#include "common/actions/ActionPrinter.h"

namespace {
constexpr ActionField<PrintBody::Settings> kPrintBodyFields[] = {
    {L"printername", &PrintBody::Settings::printername},
    {L"templatename", &PrintBody::Settings::templatename},
    {L"copies", &PrintBody::Settings::copies},
    {L"pages", &PrintBody::Settings::pages},
    {L"printallpages", &PrintBody::Settings::printallpages},
    {L"devmode", &PrintBody::Settings::devmode},
};
}  // namespace

const ActionTable<PrintBody::Settings> PrintBody::kTable{L"printbody", kPrintBodyFields};

// Only new actions ask the system; ones read through the Stored constructor keep the stored
// printer name.
PrintBody::PrintBody() { settings_.printername = GetDefaultPrinterName(); }

std::wstring PrintBody::GetName(bool detailed) const {
    return detailed ? L"Print Body (" + settings_.printername + L")" : L"Print Body";
}
