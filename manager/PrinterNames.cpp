/*
 * Converts each name in the platform's list of shared printers from UTF-8 to a wide string,
 * keeping the order.
 */
#include "manager/PrinterNames.h"

#include "base/Strings.h"
#include "platform/print/Printers.h"

std::vector<std::wstring> GetPrinterNames() {
    std::vector<std::wstring> names;
    for (const auto& name : platform::print::SharedPrinterNames()) names.push_back(ToWide(name, CP_UTF8));
    return names;
}
