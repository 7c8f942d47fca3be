#pragma once

namespace platform::graphics {

// Lets go of the process-wide caches of the font and drawing libraries, so that a leak checker
// sees only real leaks. Only at the very end of a process, when no device is left.
void ReleaseFontCaches();

}  // namespace platform::graphics
