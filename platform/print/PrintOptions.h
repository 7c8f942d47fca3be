#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::print {

// One print option: name and value, as the print server takes them.
using PrintOption = std::pair<std::string, std::string>;

// The option string of the options: name=value pairs separated by one space, in the given order; a
// value that is empty or holds a space, tab, line break, quote, backslash, brace or comma is put in
// double quotes with '"' and '\' escaped by a backslash.
std::string FormatPrintOptions(const std::vector<PrintOption>& options);

// The options of an option string as the print server reads it, sorted by name (a name given twice
// keeps its last value). Text after a zero character is ignored.
std::vector<PrintOption> ParsePrintOptions(std::string_view text);

}  // namespace platform::print
