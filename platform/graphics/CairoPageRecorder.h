#pragma once
// Inside platform/ only.
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/IPageRecorder.h"

#include <memory>

namespace platform::graphics {

// A page recorded with cairo: text through the engine's fonts, everything in 0.01 mm with an
// identity matrix. Any cairo failure becomes kDrawingFailed.
std::unique_ptr<IPageRecorder> RecordCairoPage(std::shared_ptr<FontEngine> fonts);

}  // namespace platform::graphics
