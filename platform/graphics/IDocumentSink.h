#pragma once
// Inside platform/ only.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::graphics {

// Where the bytes of one print document go: a printer's job or a file. Each call returns 0 or an
// error code. A sink destroyed after Open and before Close succeeded discards the document (a job
// is cancelled, a file removed).
class IDocumentSink {
public:
    virtual ~IDocumentSink() = default;
    virtual std::uint32_t Open(std::wstring_view title) = 0;
    // All the bytes or a failure: a short write is a failure.
    virtual std::uint32_t Write(const unsigned char* data, std::size_t length) = 0;
    virtual std::uint32_t Close() = 0;
};

}  // namespace platform::graphics
