#pragma once
#include "platform/graphics/ICanvas.h"
#include "platform/graphics/IRecording.h"

#include <memory>

namespace platform::graphics {

// One page being recorded for playing into a print job later. Nothing drawn is clipped to a frame.
class IPageRecorder : public ICanvas {
public:
    // Ends the recording and gives it; null when the recorder has failed (GetError says why). After
    // Close the recorder takes no more drawing: further calls fail with kNoDrawingSurface.
    virtual std::shared_ptr<const IRecording> Close() = 0;
};

}  // namespace platform::graphics
