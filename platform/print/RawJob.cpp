/*
 * Sends bytes unchanged to a printer in three steps. Open resolves the destination, Start creates
 * a raw-format CUPS document sink, and Write and Finish hand the bytes and the close to that sink.
 * Each step fails with kPrinterJobFailed when the step before it has not run.
 */
#include "platform/print/RawJob.h"

#include "base/SystemErrorText.h"
#include "platform/print/CupsDestination.h"
#include "platform/print/CupsDocumentSink.h"

namespace platform::print {

RawJob::RawJob() = default;
RawJob::~RawJob() = default;

Result<void> RawJob::Open(const std::string& printer) {
    auto destination = CupsDestination::Find(printer);
    if (!destination) return destination.GetError();
    destination_ = std::move(*destination);
    return {};
}

Result<void> RawJob::Start(std::wstring_view title) {
    // Start needs a destination and runs once only. A second Start is refused even when the first
    // one's Open failed.
    if (!destination_ || sink_) return SystemError(errors::kPrinterJobFailed);
    sink_ = std::make_unique<CupsDocumentSink>(destination_, std::vector<PrintOption>{}, CUPS_FORMAT_RAW);
    return sink_->Open(title);
}

Result<void> RawJob::Write(const void* data, std::size_t length) {
    if (!sink_) return SystemError(errors::kPrinterJobFailed);
    return sink_->Write(static_cast<const unsigned char*>(data), length);
}

Result<void> RawJob::Finish() {
    if (!sink_) return SystemError(errors::kPrinterJobFailed);
    return sink_->Close();
}

}  // namespace platform::print
