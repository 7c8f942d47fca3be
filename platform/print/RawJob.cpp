#include "platform/print/RawJob.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/print/CupsDestination.h"
#include "platform/print/CupsDocumentSink.h"

namespace platform::print {

RawJob::RawJob() = default;
RawJob::~RawJob() = default;

std::uint32_t RawJob::Open(const std::string& printer) {
    std::uint32_t error = 0;
    destination_ = CupsDestination::Find(printer, error);
    return error;
}

std::uint32_t RawJob::Start(std::wstring_view title) {
    if (!destination_ || sink_) return errors::kPrinterJobFailed;
    sink_ = std::make_unique<CupsDocumentSink>(destination_, std::vector<PrintOption>{}, CUPS_FORMAT_RAW);
    return sink_->Open(title);
}

std::uint32_t RawJob::Write(const void* data, std::size_t length) {
    if (!sink_) return errors::kPrinterJobFailed;
    return sink_->Write(static_cast<const unsigned char*>(data), length);
}

std::uint32_t RawJob::Finish() {
    if (!sink_) return errors::kPrinterJobFailed;
    return sink_->Close();
}

}  // namespace platform::print
