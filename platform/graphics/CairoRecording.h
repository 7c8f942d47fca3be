#pragma once
// Inside platform/ only.
#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/IRecording.h"

namespace platform::graphics {

// A page recorded on an unbounded cairo recording surface, in 0.01 mm.
class CairoRecording : public IRecording {
public:
    explicit CairoRecording(SurfacePtr surface) : surface_(std::move(surface)) {}
    cairo_surface_t* Surface() const { return surface_.get(); }

private:
    SurfacePtr surface_;
};

}  // namespace platform::graphics
