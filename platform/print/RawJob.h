#pragma once
#include "base/Result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform::print {

class CupsDestination;
class CupsDocumentSink;

// One raw print job: bytes that the printer gets unchanged (CUPS_FORMAT_RAW). A job destroyed after
// Start and before Finish succeeded is never made, so nothing of it prints.
class RawJob {
public:
    RawJob();
    ~RawJob();
    RawJob(const RawJob&) = delete;
    RawJob& operator=(const RawJob&) = delete;

    // Finds the printer (UTF-8 name): kPrinterNotFound, kPrinterUnreachable. No job exists yet.
    Result<void> Open(const std::string& printer);
    // Creates the job with its one document (kPrinterNotAcceptingJobs, kPrinterJobFailed, ...).
    Result<void> Start(std::wstring_view title);
    // All the bytes, or a failure.
    Result<void> Write(const void* data, std::size_t length);
    Result<void> Finish();

private:
    std::shared_ptr<CupsDestination> destination_;
    std::unique_ptr<CupsDocumentSink> sink_;
};

}  // namespace platform::print
