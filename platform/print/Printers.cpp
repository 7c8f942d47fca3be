#include "platform/print/Printers.h"

#include "common/Exception.h"
#include "common/Strings.h"

#include <cups/cups.h>

#include <memory>
#include <string>

namespace platform::print {
namespace {

// Owns the destination array that cupsGetDests2 returns.
class Destinations {
public:
    Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Destinations() { cupsFreeDests(count_, dests_); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int Count() const { return count_; }
    const cups_dest_t& At(int index) const { return dests_[index]; }
    // cupsGetDests2 answers 0 both for "no printers" and for a failure; the last error tells them apart.
    bool Failed() const { return count_ == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

std::string DestinationName(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
    return name;
}

}  // namespace

std::string DefaultPrinterName() {
    const Destinations dests;
    for (int i = 0; i < dests.Count(); ++i) {
        if (dests.At(i).is_default) return DestinationName(dests.At(i));
    }
    return {};
}

std::vector<std::string> PrinterNames() {
    const Destinations dests;
    if (dests.Failed()) {
        const char* text = cupsLastErrorString();
        throw Exception(L"Cannot list the printers: " + ToWide(text ? text : "unknown error"), TV_HERE);
    }
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(dests.Count()));
    for (int i = 0; i < dests.Count(); ++i) names.push_back(DestinationName(dests.At(i)));
    return names;
}

}  // namespace platform::print
