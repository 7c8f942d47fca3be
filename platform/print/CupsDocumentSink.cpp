#include "platform/print/CupsDocumentSink.h"

#include "common/Strings.h"
#include "platform/errors/SystemErrorText.h"

namespace platform::print {
namespace {

constexpr int kConnectTimeoutMs = 10000;
// IPP names (job-name) are at most 255 bytes; the server drops a longer one and the job goes
// untitled.
constexpr std::size_t kMaxTitleBytes = 255;

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

Error JobError(const std::string& what) {
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return CupsError(errors::kPrinterNotAcceptingJobs, what);
    case IPP_STATUS_ERROR_NOT_FOUND: return CupsError(errors::kPrinterNotFound, what);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return CupsError(errors::kPrinterUnreachable, what);
    default: return CupsError(errors::kPrinterJobFailed, what);
    }
}

// The title cut to an IPP name without splitting a UTF-8 sequence.
std::string JobTitle(std::wstring_view title) {
    std::string text = ToNarrow(title, CP_UTF8);
    if (text.size() > kMaxTitleBytes) {
        std::size_t end = kMaxTitleBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
    }
    return text;
}

struct OptionsFree {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

}  // namespace

CupsDocumentSink::CupsDocumentSink(std::shared_ptr<CupsDestination> destination, std::vector<PrintOption> options,
                                   std::string format)
    : destination_(std::move(destination)), options_(std::move(options)), format_(std::move(format)) {}

CupsDocumentSink::~CupsDocumentSink() {
    if (!closed_) Cancel();
    if (http_) httpClose(http_);
}

Result<void> CupsDocumentSink::Open(std::wstring_view title) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
    if (!http_) return CupsError(errors::kPrinterUnreachable, cupsServer());
    cups_option_t* raw = nullptr;
    int count = 0;
    for (const auto& [name, value] : options_) count = cupsAddOption(name.c_str(), value.c_str(), count, &raw);
    const std::unique_ptr<cups_option_t, OptionsFree> options(raw, OptionsFree{count});
    const std::string name = JobTitle(title);
    cups_dest_t* dest = destination_->Dest();
    cups_dinfo_t* info = destination_->Info();
    if (Failed(cupsCreateDestJob(http_, dest, info, &job_, name.c_str(), count, options.get())) || job_ <= 0) {
        job_ = 0;
        return JobError(std::string("creating a job on ") + dest->name);
    }
    if (cupsStartDestDocument(http_, dest, info, job_, name.c_str(), format_.c_str(), 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE) {
        return JobError(std::string("starting the document on ") + dest->name);
    }
    return {};
}

Result<void> CupsDocumentSink::Write(const unsigned char* data, std::size_t length) {
    if (!http_ || job_ <= 0) return SystemError(errors::kPrinterJobFailed);
    if (length == 0) return {};
    if (cupsWriteRequestData(http_, reinterpret_cast<const char*>(data), length) != HTTP_STATUS_CONTINUE) {
        return JobError(std::string("sending the document to ") + destination_->Dest()->name);
    }
    return {};
}

Result<void> CupsDocumentSink::Close() {
    if (!http_ || job_ <= 0) return SystemError(errors::kPrinterJobFailed);
    if (Failed(cupsFinishDestDocument(http_, destination_->Dest(), destination_->Info()))) {
        return JobError(std::string("finishing the document on ") + destination_->Dest()->name);
    }
    closed_ = true;
    return {};
}

void CupsDocumentSink::Cancel() {
    if (job_ <= 0) return;
    // Dropping the connection first ends the unfinished document, so the job cannot print a part.
    if (http_) {
        httpClose(http_);
        http_ = nullptr;
    }
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, destination_->Dest(), job_);
}

}  // namespace platform::print
