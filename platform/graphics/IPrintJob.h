#pragma once
#include "base/Result.h"
#include "platform/graphics/IRecording.h"
#include "platform/graphics/Point.h"

#include <string_view>

namespace platform::graphics {

// One print job of recorded pages. A job destroyed before End succeeded is cancelled: the printer
// gets nothing of it.
class IPrintJob {
public:
    virtual ~IPrintJob() = default;

    virtual Result<void> Start(std::wstring_view title) = 0;
    virtual Result<void> StartPage() = 0;
    // Plays the recording 1:1 with its point (0, 0) at `origin`, measured from the top-left corner
    // of the paper.
    virtual Result<void> PlayPage(const IRecording& page, Point origin) = 0;
    virtual Result<void> EndPage() = 0;
    virtual Result<void> End() = 0;
};

}  // namespace platform::graphics
