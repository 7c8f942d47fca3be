#pragma once
#include "platform/graphics/IRecording.h"
#include "platform/graphics/Point.h"

#include <cstdint>
#include <string_view>

namespace platform::graphics {

// One print job of recorded pages. Each step returns 0 or an error code (platform::errors). A job
// destroyed before End succeeded is cancelled: the printer gets nothing of it.
class IPrintJob {
public:
    virtual ~IPrintJob() = default;

    virtual std::uint32_t Start(std::wstring_view title) = 0;
    virtual std::uint32_t StartPage() = 0;
    // Plays the recording 1:1 with its point (0, 0) at `origin`, measured from the top-left corner
    // of the paper.
    virtual std::uint32_t PlayPage(const IRecording& page, Point origin) = 0;
    virtual std::uint32_t EndPage() = 0;
    virtual std::uint32_t End() = 0;
};

}  // namespace platform::graphics
