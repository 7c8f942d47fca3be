/*
 * Widens the platform's default printer name for the print actions.
 */
#include "common/actions/ActionPrinter.h"

#include "base/Strings.h"
#include "platform/print/Printers.h"

std::wstring GetDefaultPrinterName() { return ToWide(platform::print::DefaultPrinterName()); }
