#pragma once
// Inside platform/ only.
#include "base/Result.h"

#include <cups/cups.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::print {

// The error of a failed CUPS call: "<the code's text>: <what> (<the server's own reason>)", as in
// "Printer not found: accounts" or "The print server is not reachable: /run/cups/cups.sock
// (Connection refused)". A server that cannot be reached, a printer that it does not know or that
// refuses jobs is the environment's failure, not the document's.
Error CupsError(std::uint32_t code, const std::string& what);
Error CupsError(std::uint32_t code, const std::string& what, const std::string& reason);

// One CUPS destination ("queue" or "queue/instance") and what it supports.
class CupsDestination {
public:
    // The destination; kPrinterNotFound for a name the server does not know (an empty name
    // included), kPrinterUnreachable when the server does not answer.
    static Result<std::shared_ptr<CupsDestination>> Find(const std::string& name);
    ~CupsDestination();
    CupsDestination(const CupsDestination&) = delete;
    CupsDestination& operator=(const CupsDestination&) = delete;

    cups_dest_t* Dest() const { return dest_; }
    cups_dinfo_t* Info() const { return info_; }

private:
    // Only Find makes one.
    struct Key {};

public:
    CupsDestination(Key, cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}

private:
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
};

}  // namespace platform::print
