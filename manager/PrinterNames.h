#pragma once
#include <string>
#include <vector>

// The printers a print action can name, in the print server's order: what the service sees, so an
// instance that only the user's own lpoptions file defines is left out. Throws Exception when the
// print server cannot be asked.
std::vector<std::wstring> GetPrinterNames();
