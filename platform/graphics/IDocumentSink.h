#pragma once
// Inside platform/ only.
#include "base/Result.h"

#include <cstddef>
#include <string_view>

namespace platform::graphics {

// Where the bytes of one print document go: a printer's job or a file. A sink destroyed after Open
// and before Close succeeded discards the document (a job is cancelled, a file removed).
class IDocumentSink {
public:
    virtual ~IDocumentSink() = default;
    virtual Result<void> Open(std::wstring_view title) = 0;
    // All the bytes or a failure: a short write is a failure.
    virtual Result<void> Write(const unsigned char* data, std::size_t length) = 0;
    virtual Result<void> Close() = 0;
};

}  // namespace platform::graphics
