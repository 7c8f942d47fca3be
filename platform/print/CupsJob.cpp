#include "platform/print/CupsJob.h"

#include "platform/fs/DescriptorIo.h"

#include <cerrno>
#include <initializer_list>

namespace platform::print {
namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::minutes(1);
std::chrono::milliseconds waitLimit = kWaitLimit;

// The successful-ok statuses: substituted or ignored options still make a job.
bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDelete>;

}  // namespace

CupsJob::CupsJob(cups_dest_t* dest) : dest_(dest) {
    // The queue's own address, as the server gave it; a local queue's otherwise.
    const char* uri = cupsGetOption("printer-uri-supported", dest_->num_options, dest_->options);
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (uri && httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                               &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK) {
        uri_ = uri;
        resource_ = resource;
    } else {
        resource_ = std::string("/printers/") + dest_->name;
        uri_ = "ipp://localhost" + resource_;
    }
}

CupsJob::~CupsJob() { Cancel(); }

void CupsJob::KeepFailure() {
    status_ = cupsLastError();
    const char* reason = cupsLastErrorString();
    reason_ = reason ? reason : "";
    // A connection that ends or waits out before the answer leaves the last status as it was,
    // often a success: the job's fate is unknown, and it is the server's failure, not the document's.
    if (http_ && httpError(http_.get()) == ETIMEDOUT) {
        status_ = IPP_STATUS_ERROR_INTERNAL;
        reason_ = "the print server stopped answering";
    } else if (!Failed(status_)) {
        status_ = IPP_STATUS_ERROR_INTERNAL;
        reason_ = "the print server ended the connection without an answer";
    }
}

bool CupsJob::Create() {
    Cancel();
    id_ = 0;
    http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                             nullptr));
    if (!http_) {
        KeepFailure();
        return false;
    }
    // Without a callback, a wait this long fails the read or write it holds up.
    httpSetTimeout(http_.get(), std::chrono::duration<double>(waitLimit).count(), nullptr, nullptr);
    // The server refuses a job of a printer that does not take jobs only once the whole document
    // has come: asked now, nothing is sent (or laid out) for nothing.
    IppPtr request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    const IppPtr answer(cupsDoRequest(http_.get(), request.release(), resource_.c_str()));
    if (!answer || Failed(cupsLastError())) {
        KeepFailure();
        return false;
    }
    ipp_attribute_t* accepting = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0)) {
        status_ = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
        reason_ = std::string("Destination \"") + dest_->name + "\" is not accepting jobs.";
        return false;
    }
    return true;
}

bool CupsJob::StartDocument(const char* title, const char* format, int optionCount, cups_option_t* options) {
    if (!http_ || sending_ || id_ > 0) return false;
    IppPtr request(ippNewRequest(IPP_OP_PRINT_JOB));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
    for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_SUBSCRIPTION})
        cupsEncodeOptions2(request.get(), optionCount, options, group);
    if (cupsSendRequest(http_.get(), request.get(), resource_.c_str(), CUPS_LENGTH_VARIABLE) != HTTP_STATUS_CONTINUE) {
        KeepFailure();
        return false;
    }
    sending_ = true;
    return true;
}

bool CupsJob::Write(const char* data, std::size_t length) {
    if (!sending_) return false;
    if (length == 0 || cupsWriteRequestData(http_.get(), data, length) == HTTP_STATUS_CONTINUE) return true;
    KeepFailure();
    return false;
}

bool CupsJob::WriteFile(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    char buffer[65536];
    for (;;) {
        const auto got = fs::ReadFull(fd, buffer, sizeof buffer);
        if (!got) return false;
        if (*got == 0) return true;
        if (!Write(buffer, *got)) return false;
    }
}

bool CupsJob::Finish() {
    if (!sending_) return false;
    sending_ = false;
    const IppPtr answer(cupsGetResponse(http_.get(), resource_.c_str()));
    if (!answer || Failed(cupsLastError())) {
        KeepFailure();
        http_.reset();
        return false;
    }
    ipp_attribute_t* id = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
    id_ = id ? ippGetInteger(id, 0) : 0;
    if (id_ > 0) return true;
    status_ = IPP_STATUS_ERROR_INTERNAL;
    reason_ = "the server named no job";
    return false;
}

void CupsJob::Cancel() {
    // The request of an unfinished document ends with the connection, and the server drops it.
    http_.reset();
    sending_ = false;
}

void SetWaitLimitForTesting(std::optional<std::chrono::milliseconds> limit) { waitLimit = limit.value_or(kWaitLimit); }

}  // namespace platform::print
