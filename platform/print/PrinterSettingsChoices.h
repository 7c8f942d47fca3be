#pragma once
#include "base/Result.h"

#include <string>
#include <vector>

namespace platform::print {

// One value a printer offers for an option, with the text to show for it.
struct PrinterChoice {
    std::string value;  // as the print server takes it, e.g. "iso_a5_148x210mm"
    std::string label;  // the server's own wording, e.g. "A5"; the value when it has none
};

// What a printer offers for one option of the stored settings.
struct PrinterOptionChoices {
    std::string name;                      // "media", "sides", ...
    std::vector<PrinterChoice> supported;  // in the server's order; empty when the printer has no choice
    std::string defaultValue;              // empty when the server reports none
};

// The choices of the options that stored printer settings hold.
struct PrinterSettingsChoices {
    // media, sides, print-color-mode, orientation-requested and media-source, in this order.
    std::vector<PrinterOptionChoices> options;
    int copiesMin = 1;
    int copiesMax = 1;
    int copiesDefault = 1;
};

// Asks the print server what the printer (UTF-8, "queue" or "queue/instance") supports and uses by
// default. Errors: kPrinterNotFound, kPrinterUnreachable.
Result<PrinterSettingsChoices> GetPrinterSettingsChoices(const std::string& printer);

}  // namespace platform::print
