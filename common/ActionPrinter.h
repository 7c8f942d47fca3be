#pragma once
#include <string>

// The system's default printer for new print actions; empty when there is none or the print
// server cannot be reached.
std::wstring GetDefaultPrinterName();
