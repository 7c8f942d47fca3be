/*
 * Adapts CupsJob to the document-sink interface: Open connects and starts a Print-Job request
 * carrying the options and a UTF-8 title, Write streams bytes into it, and Close ends it so that
 * the server makes the job. JobError turns each failure into an Error from the job's last IPP
 * status and reason. The calls must come in that order. Write or Close without a started document
 * fails with kPrinterJobFailed.
 */
#include "platform/print/CupsDocumentSink.h"

#include "base/Strings.h"
#include "base/Utf8.h"
#include "base/SystemErrorText.h"
#include "platform/print/FileJobTitle.h"

namespace platform::print {
namespace {

// Maps the IPP status that CupsJob kept to an error code. For example, a printer found not
// accepting jobs in Create gives kPrinterNotAcceptingJobs with the server's reason appended.
Error JobError(const CupsJob& job, const std::string& what) {
    const ipp_status_t status = job.Status();
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return CupsError(errors::kPrinterNotAcceptingJobs, what, job.Reason());
    case IPP_STATUS_ERROR_NOT_FOUND: return CupsError(errors::kPrinterNotFound, what, job.Reason());
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return CupsError(errors::kPrinterUnreachable, what, job.Reason());
    default: {
        Error error = CupsError(errors::kPrinterJobFailed, what, job.Reason());
        // The server's own failures (a connection that broke off included) and its refusal of this
        // user are not the document's; a request it found wrong (a client error) may be.
        if (status >= IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_FORBIDDEN ||
            status == IPP_STATUS_ERROR_NOT_AUTHENTICATED || status == IPP_STATUS_ERROR_NOT_AUTHORIZED) {
            // For example, IPP_STATUS_ERROR_FORBIDDEN stays kPrinterJobFailed but counts as the
            // environment's, while a bad-request status keeps the kind CupsError gave.
            error.kind = FailureKind::Environment;
        }
        return error;
    }
    }
}

// The title cut to an IPP name's length without splitting a UTF-8 sequence: the server drops a
// longer name and the job goes untitled.
std::string JobTitle(std::wstring_view title) {
    std::string text = ToNarrow(title, CP_UTF8);
    text.resize(utf8::FittingLength(text, kMaxJobNameBytes));
    return text;
}

struct OptionsFree {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

}  // namespace

CupsDocumentSink::CupsDocumentSink(std::shared_ptr<CupsDestination> destination, std::vector<PrintOption> options,
                                   std::string format)
    : destination_(std::move(destination)),
      options_(std::move(options)),
      format_(std::move(format)),
      job_(destination_->Dest()) {}

CupsDocumentSink::~CupsDocumentSink() = default;

Result<void> CupsDocumentSink::Open(std::wstring_view title) {
    cups_option_t* raw = nullptr;
    int count = 0;
    // cupsAddOption replaces a name already added, so a repeated option keeps its last value. The
    // array is rebuilt on each Open, and `options` frees it on every return.
    for (const auto& [name, value] : options_) count = cupsAddOption(name.c_str(), value.c_str(), count, &raw);
    const std::unique_ptr<cups_option_t, OptionsFree> options(raw, OptionsFree{count});
    const std::string name = JobTitle(title);
    const char* printer = destination_->Dest()->name;
    if (!job_.Create()) {
        // No connection means the server was not reached at all, so the error carries the server's
        // address instead of a job status.
        if (!job_.Connected()) return CupsError(errors::kPrinterUnreachable, cupsServer());
        return JobError(job_, std::string("creating a job on ") + printer);
    }
    if (!job_.StartDocument(name.c_str(), format_.c_str(), count, options.get())) {
        return JobError(job_, std::string("starting the document on ") + printer);
    }
    return {};
}

Result<void> CupsDocumentSink::Write(const unsigned char* data, std::size_t length) {
    if (!job_.IsSending()) return SystemError(errors::kPrinterJobFailed);
    if (!job_.Write(reinterpret_cast<const char*>(data), length)) {
        return JobError(job_, std::string("sending the document to ") + destination_->Dest()->name);
    }
    return {};
}

Result<void> CupsDocumentSink::Close() {
    if (!job_.IsSending()) return SystemError(errors::kPrinterJobFailed);
    if (!job_.Finish()) return JobError(job_, std::string("finishing the document on ") + destination_->Dest()->name);
    return {};
}

}  // namespace platform::print
