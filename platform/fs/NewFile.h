#pragma once
#include "base/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform::fs {

// The longest name, in bytes, that the file systems take.
inline constexpr std::size_t kMaxNameBytes = 255;

// The name cut to leave `room` bytes free within kMaxNameBytes, on a character boundary (UTF-8).
// The cut comes before a short extension, which is kept (".eml"); a name that fits is unchanged.
std::filesystem::path FittingName(const std::filesystem::path& name, std::size_t room = 0);

// Writes `bytes` as a new file `name` in `folder`, never over an entry that exists: when the name is
// taken, "stem (1)ext", "stem (2)ext" and so on. The bytes go first to a temporary file in the
// folder, made with O_EXCL|O_NOFOLLOW, which is then linked under the free name, so that the name
// never shows a part-written file and no symbolic link is followed. Where the file system has no
// hard links, the free name is made with O_EXCL|O_NOFOLLOW and written directly. Every name is cut
// to fit the file system (FittingName), the number kept. A new file gets
// mode 0666 less the umask. Returns the path written, or the errno of the failure.
Result<std::filesystem::path> WriteNewFile(const std::filesystem::path& folder, const std::filesystem::path& name,
                                           std::string_view bytes);

// Writes what goes into the open descriptor of a new file (it stays open; the writer does not
// close it), or the failure. May be called a second time, for another file, after a failure of
// the file system to link.
using ContentWriter = std::function<Result<void>(int fd)>;

// The same, the content written by `write` straight into the file instead of held whole in memory
// first. A failed writer's file is removed and its failure returned.
Result<std::filesystem::path> WriteNewFile(const std::filesystem::path& folder, const std::filesystem::path& name,
                                           const ContentWriter& write);

}  // namespace platform::fs
