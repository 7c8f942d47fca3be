#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pagespool {

using CupsOption = std::pair<std::string, std::string>;

// The CUPS options stored in a settings file (the hexadecimal text form of a print action's
// printer settings). An empty file, or settings of another kind, give none: the printer's
// defaults. A file that cannot be read throws Failure.
std::vector<CupsOption> ReadSettingsFile(const std::filesystem::path& file);

}  // namespace pagespool
