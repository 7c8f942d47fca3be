#pragma once
#include <filesystem>

namespace platform::paths {

// Every absolute path of the platform layer (data folder, IPC root, key store, machine key) lives
// under this root. It is "/" on an installed system; the environment variable TAVREL_ROOT moves it
// into a private folder for tests and the demonstration. Read on every call, so a test may change it.
std::filesystem::path Root();

// The absolute platform path `path` (which starts with '/') placed under Root().
std::filesystem::path UnderRoot(const std::filesystem::path& path);

}  // namespace platform::paths
