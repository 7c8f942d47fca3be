/*
 * Looks up a CUPS destination named "queue" or "queue/instance" and keeps its entry and info for
 * the object's life, freeing both on destruction; failures carry the system text, the subject and
 * the server's reason.
 */
#include "platform/print/CupsDestination.h"

#include "base/SystemErrorText.h"
#include "platform/print/Printers.h"

namespace platform::print {

Error CupsError(std::uint32_t code, const std::string& what, const std::string& reason) {
    Error error = SystemError(code);
    // The final period goes so the subject can follow after a colon.
    if (!error.text.empty() && error.text.back() == '.') error.text.pop_back();
    error.text += ": " + what;
    // The server's "not found" says no more than the text.
    if (!reason.empty() && code != errors::kPrinterNotFound) error.text += " (" + reason + ")";
    if (code == errors::kPrinterUnreachable || code == errors::kPrinterNotFound ||
        code == errors::kPrinterNotAcceptingJobs) {
        error.kind = FailureKind::Environment;
    }
    return error;
}

Error CupsError(std::uint32_t code, const std::string& what) {
    const char* reason = cupsLastErrorString();
    return CupsError(code, what, reason ? reason : "");
}

Result<std::shared_ptr<CupsDestination>> CupsDestination::Find(const std::string& name) {
    // An empty name is reported as not found, quoted as "".
    if (name.empty()) return CupsError(errors::kPrinterNotFound, "\"\"", "");
    const auto slash = name.find('/');
    // Without a slash the whole name is the queue and the default instance is asked for.
    const std::string queue = name.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        // A server that is down gives "not found" too.
        const Error notFound = CupsError(errors::kPrinterNotFound, name);
        if (auto answers = CheckServerAnswers(); !answers) return answers.GetError();
        return notFound;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        // Freed here because no object takes ownership on this path.
        cupsFreeDests(1, dest);
        return CupsError(errors::kPrinterUnreachable, name);
    }
    return std::make_shared<CupsDestination>(Key{}, dest, info);
}

CupsDestination::~CupsDestination() {
    cupsFreeDestInfo(info_);
    cupsFreeDests(1, dest_);
}

}  // namespace platform::print
