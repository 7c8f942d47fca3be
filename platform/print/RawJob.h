#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::print {

class CupsDestination;
class CupsDocumentSink;

// One raw print job: bytes that the printer gets unchanged (CUPS_FORMAT_RAW). Each step returns 0
// or an error code (platform::errors). A job destroyed after Start and before Finish succeeded is
// cancelled, so nothing of it prints.
class RawJob {
public:
    RawJob();
    ~RawJob();
    RawJob(const RawJob&) = delete;
    RawJob& operator=(const RawJob&) = delete;

    // Finds the printer (UTF-8 name): kPrinterNotFound, kPrinterUnreachable. No job exists yet.
    std::uint32_t Open(const std::string& printer);
    // Creates the job with its one document.
    std::uint32_t Start(std::wstring_view title);
    // All the bytes, or a failure.
    std::uint32_t Write(const void* data, std::size_t length);
    std::uint32_t Finish();

private:
    std::shared_ptr<CupsDestination> destination_;
    std::unique_ptr<CupsDocumentSink> sink_;
};

}  // namespace platform::print
