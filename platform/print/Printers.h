#pragma once
#include "base/Result.h"

#include <string>
#include <vector>

// The printers of the CUPS server that the process talks to (CUPS_SERVER when it is set, else the
// local scheduler). Names are UTF-8.
namespace platform::print {

// The default destination's name; empty when there is none or the server cannot be reached.
std::string DefaultPrinterName();

// Every destination, in the server's order ("queue" or "queue/instance"). Throws Exception when the
// server cannot be asked; an empty list when it has no printers.
std::vector<std::string> PrinterNames();

// The destinations that every user of this machine sees, the service included: PrinterNames less
// the instances that only the calling user's own lpoptions file (~/.cups/lpoptions) defines. An
// instance counts when the server-wide lpoptions file (CUPS_SERVERROOT, else /etc/cups) names it.
// Throws as PrinterNames.
std::vector<std::string> SharedPrinterNames();

// Whether the print server answers a request within a few seconds. The error (kPrinterUnreachable)
// reads "The print server is not reachable: <server> (<why>)".
Result<void> CheckServerAnswers();

}  // namespace platform::print
