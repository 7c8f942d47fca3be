/*
 * Wraps one CUPS destination. Find looks it up by name, and the constructor copies its
 * capabilities and chooses the queue's default paper with its job options. DefaultPaper converts
 * that paper to points, and PrintPdf sends a PDF descriptor as one job carrying those options. The
 * destination and its information are freed only in the destructor.
 */
#include "CupsPrinter.h"

#include "TavrelPdf.h"
#include "platform/print/CupsJob.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace tavrelpdf {

namespace {

// 72 points make an inch and 2540 hundredths of a millimetre make an inch. For example, an A4
// width of 21000 becomes about 595.3 points.
constexpr double PointsPerHundredthMm = 72.0 / 2540.0;
// Whether a printer that was not found is missing or its server is.
constexpr int ProbeTimeoutMs = 3000;

// Closes a connection that Connect opened once the Connection goes out of scope.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

// cupsFreeOptions needs the option count as well, so the deleter keeps the count it was built
// with.
struct OptionsDeleter {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

// A new connection to the print server; null when it cannot be made in time.
Connection Connect(int timeoutMs) {
    // The connection is made only to find out whether the server answers, and it is closed again
    // at once.
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   timeoutMs, nullptr));
}

}  // namespace

std::unique_ptr<CupsPrinter> CupsPrinter::Find(const std::string& name, bool* unreachable) {
    // The flag starts false, so it is true only after a failed lookup whose probe could not
    // connect.
    if (unreachable != nullptr) {
        *unreachable = false;
    }
    if (name.empty()) {
        return nullptr;
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (dest == nullptr) {
        // The look-up says "no such printer" also when it reached no server.
        if (unreachable != nullptr) {
            *unreachable = !Connect(ProbeTimeoutMs);
        }
        return nullptr;
    }
    return std::unique_ptr<CupsPrinter>(new CupsPrinter(dest));
}

CupsPrinter::CupsPrinter(cups_dest_t* dest)
    : dest_(dest), info_(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    // Without the destination information, paper_ keeps its default, which DefaultPaper then
    // reports, and PrintPdf refuses to print.
    if (info_ != nullptr) {
        paper_ = platform::print::ChooseQueuePaper(dest_, info_, {});
    }
}

CupsPrinter::~CupsPrinter() {
    if (info_ != nullptr) {
        cupsFreeDestInfo(info_);
    }
    cupsFreeDests(1, dest_);
}

PaperSize CupsPrinter::DefaultPaper() const {
    PaperSize paper;
    // A paper with no positive size leaves the PaperSize default in place.
    if (paper_.paper.width > 0 && paper_.paper.height > 0) {
        paper.width = paper_.paper.width * PointsPerHundredthMm;
        paper.height = paper_.paper.height * PointsPerHundredthMm;
    }
    return paper;
}

int CupsPrinter::PrintPdf(const std::string& title, int fd) {
    if (info_ == nullptr) {
        return TavrelPdfErrorPrinter;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : paper_.jobOptions) {
        // cupsAddOption returns the new count and may reallocate the array, so both are updated on
        // every call.
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    // The owner frees the options on every return, after the job has used them.
    const std::unique_ptr<cups_option_t, OptionsDeleter> owner(options, OptionsDeleter{count});
    platform::print::CupsJob job(dest_);
    if (!job.Create()) {
        return TavrelPdfErrorPrinter;
    }
    // The calls stop at the first failure, and a job that is already created is then cancelled.
    if (!job.StartDocument(title.c_str(), CUPS_FORMAT_PDF, count, options) || !job.WriteFile(fd) || !job.Finish()) {
        job.Cancel();
        return TavrelPdfErrorPrinter;
    }
    return TavrelPdfNoError;
}

}  // namespace tavrelpdf
