/*
 * Reads the platform root from TAVREL_ROOT, or "/" when it is unset or empty.
 */
#include "platform/paths/Root.h"

#include <cstdlib>

namespace platform::paths {

std::filesystem::path Root() {
    const char* root = std::getenv("TAVREL_ROOT");
    return (root && *root) ? std::filesystem::path(root) : std::filesystem::path("/");
}

std::filesystem::path UnderRoot(const std::filesystem::path& path) {
    // relative_path drops the leading "/": "/etc/k" under root "/tmp/r" gives "/tmp/r/etc/k".
    return Root() / path.relative_path();
}

}  // namespace platform::paths
