#include "platform/graphics/FontCaches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace platform::graphics {

void ReleaseFontCaches() {
    // cairo's font caches hold fontconfig patterns, so they go first.
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace platform::graphics
