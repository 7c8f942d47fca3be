#pragma once
// Inside platform/ only.
#include <cairo.h>

#include <cstdint>

namespace platform::graphics {

// Makes a colour 0x00BBGGRR (red in the low byte) cr's source.
inline void SetSourceColour(cairo_t* cr, std::uint32_t colour) {
    cairo_set_source_rgb(cr, static_cast<double>(colour & 0xFF) / 255.0, static_cast<double>((colour >> 8) & 0xFF) / 255.0,
                         static_cast<double>((colour >> 16) & 0xFF) / 255.0);
}

}  // namespace platform::graphics
