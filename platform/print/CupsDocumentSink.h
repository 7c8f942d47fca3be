#pragma once
// Inside platform/ only.
#include "platform/graphics/IDocumentSink.h"
#include "platform/print/CupsDestination.h"
#include "platform/print/CupsJob.h"
#include "platform/print/PrintOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::print {

// One CUPS job with one document of the given format (CUPS_FORMAT_PDF, CUPS_FORMAT_RAW), streamed
// over a connection of its own (CupsJob). Open starts the job's request; the server makes the job
// at Close, so a sink destroyed before, or a program killed before, leaves no job behind.
class CupsDocumentSink : public graphics::IDocumentSink {
public:
    CupsDocumentSink(std::shared_ptr<CupsDestination> destination, std::vector<PrintOption> options,
                     std::string format);
    ~CupsDocumentSink() override;

    Result<void> Open(std::wstring_view title) override;
    Result<void> Write(const unsigned char* data, std::size_t length) override;
    Result<void> Close() override;

private:
    std::shared_ptr<CupsDestination> destination_;
    std::vector<PrintOption> options_;
    std::string format_;
    CupsJob job_;  // after destination_: dropped before the destination goes
};

}  // namespace platform::print
