/*
 * Turns the platform's default printer name into a wide string.
 */
#include "common/ActionPrinter.h"

#include "common/Strings.h"
#include "platform/print/Printers.h"

std::wstring GetDefaultPrinterName() { return ToWide(platform::print::DefaultPrinterName()); }
