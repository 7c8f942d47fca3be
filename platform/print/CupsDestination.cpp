#include "platform/print/CupsDestination.h"

#include "platform/errors/SystemErrorText.h"

namespace platform::print {

Error CupsError(std::uint32_t code, const std::string& what) {
    Error error = SystemError(code);
    const char* reason = cupsLastErrorString();
    error.text += " " + what + (reason && *reason ? std::string(": ") + reason : std::string());
    return error;
}

Result<std::shared_ptr<CupsDestination>> CupsDestination::Find(const std::string& name) {
    if (name.empty()) return SystemError(errors::kPrinterNotFound);
    const auto slash = name.find('/');
    const std::string queue = name.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        const bool unreachable =
            cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || cupsLastError() == IPP_STATUS_ERROR_INTERNAL;
        return CupsError(unreachable ? errors::kPrinterUnreachable : errors::kPrinterNotFound, name);
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        cupsFreeDests(1, dest);
        return CupsError(errors::kPrinterUnreachable, name);
    }
    return std::make_shared<CupsDestination>(Key{}, dest, info);
}

CupsDestination::~CupsDestination() {
    cupsFreeDestInfo(info_);
    cupsFreeDests(1, dest_);
}

bool CupsDestination::Supports(const PrintOption& option) const {
    return cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest_, info_, option.first.c_str(), option.second.c_str()) != 0;
}

}  // namespace platform::print
