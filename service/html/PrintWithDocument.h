#pragma once
#include "common/PrinterDevMode.h"
#include "platform/print/PrinterDevice.h"
#include "service/html/HTMLNode.h"

#include <cstdint>

// Prints a parsed tree as one job: a Document on the printer with 10 mm margins (or the printer's
// wider unprintable border), the tree laid out on its pages, drawn, and pages 1 to lastPage
// printed. Every failure is an Exception for the caller; the document is gone either way.
void PrintWithDocument(HTMLNode& root, const wchar_t* printerName, const PrinterDevMode* settings,
                       std::int32_t lastPage,
                       const platform::print::DeviceOpener& open = platform::print::OpenPrinterDevice);
