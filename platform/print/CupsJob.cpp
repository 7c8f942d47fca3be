#include "platform/print/CupsJob.h"

#include "platform/fs/DescriptorIo.h"

namespace platform::print {
namespace {

constexpr int kConnectTimeoutMs = 10000;

// The successful-ok statuses: substituted or ignored options still make a job.
bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

}  // namespace

CupsJob::CupsJob(cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}

CupsJob::~CupsJob() { Cancel(); }

bool CupsJob::Create(const char* title, int optionCount, cups_option_t* options) {
    http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                             nullptr));
    if (!http_) return false;
    int id = 0;
    if (Failed(cupsCreateDestJob(http_.get(), dest_, info_, &id, title, optionCount, options)) || id <= 0) return false;
    id_ = id;
    return true;
}

bool CupsJob::StartDocument(const char* title, const char* format) {
    if (!http_ || id_ <= 0) return false;
    return cupsStartDestDocument(http_.get(), dest_, info_, id_, title, format, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
}

bool CupsJob::Write(const char* data, std::size_t length) {
    if (!http_ || id_ <= 0) return false;
    return length == 0 || cupsWriteRequestData(http_.get(), data, length) == HTTP_STATUS_CONTINUE;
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
    if (!http_ || id_ <= 0) return false;
    finished_ = !Failed(cupsFinishDestDocument(http_.get(), dest_, info_));
    return finished_;
}

void CupsJob::Cancel() {
    // Dropping the connection first ends the unfinished document, so the job cannot print a part.
    http_.reset();
    if (id_ > 0 && !finished_) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, id_);
    id_ = 0;
}

}  // namespace platform::print
