#include "platform/module/ProcessModule.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace platform::module {

Result<void> LoadForProcessLifetime(const std::filesystem::path& path) {
    // The handle is dropped on purpose: with RTLD_NODELETE nothing closes the module.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr) return {};
    const char* text = dlerror();
    struct stat info;
    const bool missing = stat(path.c_str(), &info) != 0 && errno == ENOENT;
    return Error{static_cast<std::uint32_t>(missing ? ENOENT : ELIBBAD), text ? text : path.string()};
}

}  // namespace platform::module
