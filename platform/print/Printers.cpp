#include "platform/print/Printers.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/fs/FileAccess.h"
#include "platform/print/CupsDestination.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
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

// A scheduler that accepts the connection but does not answer is given this long.
constexpr int kAnswerMilliseconds = 10000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

std::string DestinationName(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
    return name;
}

// The "queue/instance" names that the server-wide lpoptions file defines ("Dest" and "Default"
// lines, keywords and names compared without case as CUPS does). A missing file defines none.
std::set<std::string> ServerWideInstances() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    const std::string folder = root && *root ? root : "/etc/cups";
    std::set<std::string> instances;
    const auto text = fs::ReadWholeFile(folder + "/lpoptions", 1 << 20);
    if (!text) return instances;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string name;
        if (!(words >> keyword >> name)) continue;
        keyword = ToLowerNarrow(keyword);
        if ((keyword == "dest" || keyword == "default") && name.find('/') != std::string::npos) {
            instances.insert(ToLowerNarrow(name));
        }
    }
    return instances;
}

}  // namespace

std::string DefaultPrinterName() {
    const Destinations dests;
    for (int i = 0; i < dests.Count(); ++i) {
        if (dests.At(i).is_default) return DestinationName(dests.At(i));
    }
    return {};
}

Result<void> CheckServerAnswers() {
    const std::string server = cupsServer();
    const auto unreachable = [&](const std::string& why) { return CupsError(errors::kPrinterUnreachable, server, why); };
    // The library's reason for a failed connection says "Host is down" for a socket that nobody
    // listens on, whatever happened.
    const std::unique_ptr<http_t, HttpClose> http(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC,
                                                               cupsEncryption(), 1, kAnswerMilliseconds, nullptr));
    if (!http) return unreachable("no connection");
    httpSetTimeout(http.get(), kAnswerMilliseconds / 1000.0, nullptr, nullptr);
    // Any answer will do, "no default printer" included.
    const std::unique_ptr<ipp_t, IppDelete> answer(cupsDoRequest(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    if (!answer) {
        const char* why = cupsLastErrorString();
        return unreachable(why && *why ? why : "no answer");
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

std::vector<std::string> SharedPrinterNames() {
    std::vector<std::string> names = PrinterNames();
    const std::set<std::string> shared = ServerWideInstances();
    std::erase_if(names, [&](const std::string& name) {
        return name.find('/') != std::string::npos && shared.count(ToLowerNarrow(name)) == 0;
    });
    return names;
}

}  // namespace platform::print
