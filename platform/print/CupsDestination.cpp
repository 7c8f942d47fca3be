#include "platform/print/CupsDestination.h"

#include "platform/errors/SystemErrorText.h"

namespace platform::print {

std::shared_ptr<CupsDestination> CupsDestination::Find(const std::string& name, std::uint32_t& error) {
    error = errors::kPrinterNotFound;
    if (name.empty()) return nullptr;
    const auto slash = name.find('/');
    const std::string queue = name.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || cupsLastError() == IPP_STATUS_ERROR_INTERNAL) {
            error = errors::kPrinterUnreachable;
        }
        return nullptr;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        cupsFreeDests(1, dest);
        error = errors::kPrinterUnreachable;
        return nullptr;
    }
    error = 0;
    return std::shared_ptr<CupsDestination>(new CupsDestination(dest, info));
}

CupsDestination::~CupsDestination() {
    cupsFreeDestInfo(info_);
    cupsFreeDests(1, dest_);
}

bool CupsDestination::Supports(const PrintOption& option) const {
    return cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest_, info_, option.first.c_str(), option.second.c_str()) != 0;
}

}  // namespace platform::print
