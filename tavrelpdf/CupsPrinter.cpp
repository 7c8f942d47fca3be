#include "CupsPrinter.h"

#include "TavrelPdf.h"
#include "platform/fs/DescriptorIo.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace tavrelpdf {

namespace {

constexpr double PointsPerHundredthMm = 72.0 / 2540.0;
constexpr int ConnectTimeoutMs = 10000;
// A cancel comes when the program is about to end; the server gets little time to take it.
constexpr int CancelTimeoutMs = 1500;

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

// A new connection to the print server; null when it cannot be made in time.
Connection Connect(int timeoutMs) {
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   timeoutMs, nullptr));
}

// The job being submitted, for CancelSubmission from another thread.
std::mutex submittingLock;
std::string submittingPrinter;
int submittingJob = 0;

class Submitting {
public:
    Submitting(const char* printer, int job) {
        const std::lock_guard lock(submittingLock);
        submittingPrinter = printer;
        submittingJob = job;
    }
    ~Submitting() {
        const std::lock_guard lock(submittingLock);
        submittingJob = 0;
    }
    Submitting(const Submitting&) = delete;
    Submitting& operator=(const Submitting&) = delete;
};

}  // namespace

std::unique_ptr<CupsPrinter> CupsPrinter::Find(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (dest == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<CupsPrinter>(new CupsPrinter(dest));
}

CupsPrinter::CupsPrinter(cups_dest_t* dest)
    : dest_(dest), info_(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {}

CupsPrinter::~CupsPrinter() {
    if (info_ != nullptr) {
        cupsFreeDestInfo(info_);
    }
    cupsFreeDests(1, dest_);
}

PaperSize CupsPrinter::DefaultPaper() const {
    PaperSize paper;
    cups_size_t size{};
    if (info_ != nullptr &&
        cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
        size.width > 0 && size.length > 0) {
        paper.width = size.width * PointsPerHundredthMm;
        paper.height = size.length * PointsPerHundredthMm;
    }
    return paper;
}

int CupsPrinter::PrintPdf(const std::string& title, int fd) {
    if (info_ == nullptr) {
        return TavrelPdfErrorPrinter;
    }
    // A connection of its own: closing it in the middle of the document makes the scheduler drop
    // the unfinished document instead of printing what it got.
    Connection http = Connect(ConnectTimeoutMs);
    if (!http) {
        return TavrelPdfErrorPrinter;
    }
    int job = 0;
    if (cupsCreateDestJob(http.get(), dest_, info_, &job, title.c_str(), 0, nullptr) !=
            IPP_STATUS_OK ||
        job <= 0) {
        return TavrelPdfErrorPrinter;
    }
    const Submitting submitting(dest_->name, job);
    const auto cancel = [&] {
        http.reset();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, job);
        return TavrelPdfErrorPrinter;
    };
    if (lseek(fd, 0, SEEK_SET) != 0) {
        return cancel();
    }
    if (cupsStartDestDocument(http.get(), dest_, info_, job, title.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        return cancel();
    }
    char buffer[65536];
    for (;;) {
        const auto got = platform::fs::ReadFull(fd, buffer, sizeof buffer);
        if (!got) {
            return cancel();
        }
        if (*got == 0) {
            break;
        }
        if (cupsWriteRequestData(http.get(), buffer, *got) != HTTP_STATUS_CONTINUE) {
            return cancel();
        }
    }
    if (cupsFinishDestDocument(http.get(), dest_, info_) != IPP_STATUS_OK) {
        return cancel();
    }
    return TavrelPdfNoError;
}

bool CupsPrinter::CancelSubmission() {
    std::string printer;
    int job = 0;
    {
        const std::lock_guard lock(submittingLock);
        printer = submittingPrinter;
        job = submittingJob;
    }
    if (job <= 0) {
        return false;
    }
    const Connection http = Connect(CancelTimeoutMs);
    if (!http) {
        return false;
    }
    httpSetTimeout(http.get(), CancelTimeoutMs / 1000.0, nullptr, nullptr);
    return cupsCancelJob2(http.get(), printer.c_str(), job, 0) == IPP_STATUS_OK;
}

}  // namespace tavrelpdf
