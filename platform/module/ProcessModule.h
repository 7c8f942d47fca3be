#pragma once
#include "base/Result.h"

#include <filesystem>

namespace platform::module {

// Loads the shared module at `path` into the process for the rest of its life, every symbol bound
// at once; its static initialisers run before this returns. Nothing unloads it: what it hands the
// process (registered functions, type identities) must stay valid until exit. Loading one already
// loaded does nothing more. Fails with the loader's own text (code ENOENT for a missing file,
// ELIBBAD for any other refusal).
Result<void> LoadForProcessLifetime(const std::filesystem::path& path);

}  // namespace platform::module
