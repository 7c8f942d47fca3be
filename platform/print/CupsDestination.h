#pragma once
// Inside platform/ only.
#include "platform/print/PrintOptions.h"

#include <cups/cups.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::print {

// One CUPS destination ("queue" or "queue/instance") and what it supports.
class CupsDestination {
public:
    // The destination, or null with the error: kPrinterNotFound for a name the server does not
    // know (an empty name included), kPrinterUnreachable when the server does not answer.
    static std::shared_ptr<CupsDestination> Find(const std::string& name, std::uint32_t& error);
    ~CupsDestination();
    CupsDestination(const CupsDestination&) = delete;
    CupsDestination& operator=(const CupsDestination&) = delete;

    cups_dest_t* Dest() const { return dest_; }
    cups_dinfo_t* Info() const { return info_; }
    // True when the destination takes the option with that value.
    bool Supports(const PrintOption& option) const;

private:
    CupsDestination(cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
};

}  // namespace platform::print
