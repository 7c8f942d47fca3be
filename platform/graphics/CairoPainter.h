#pragma once
// Inside platform/ only.
#include "platform/graphics/DrawCommands.h"
#include "platform/graphics/FontEngine.h"

#include <cairo.h>

namespace platform::graphics {

// Draws a page's commands on `cr` in its current user space (0.01 mm, y down), text through the
// fonts that measured it.
void PaintCommands(cairo_t* cr, FontEngine& fonts, const DrawCommands& commands);

}  // namespace platform::graphics
