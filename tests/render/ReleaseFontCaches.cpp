// The font libraries keep process-wide caches; letting go of them at the end keeps the leak
// checker, which runs after every other exit handler, to real leaks.
#include "platform/graphics/FontCaches.h"

#include <cstdlib>

namespace {
const int kRegistered = std::atexit([] { platform::graphics::ReleaseFontCaches(); });
}  // namespace
