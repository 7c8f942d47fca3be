#pragma once
#include "base/Result.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform::fs {

// A file that is appended to again and again (a log), kept open between appends. Each append
// looks at the path first: when the file it names is no longer the open one (removed, renamed
// away or replaced by another writer), the append goes to the file the path names now.
class AppendingFile {
public:
    // Appends the bytes in one write, creating the file with `permissions` when it is missing;
    // never through a symbolic link. A file larger than `maxSize` is removed first, so that it
    // begins again with these bytes.
    Result<void> Append(const std::filesystem::path& path, std::string_view bytes, std::uint32_t permissions,
                        std::uint64_t maxSize);
    void Close() { fd_.Reset(); }

private:
    std::filesystem::path path_;
    UniqueFd fd_;
    FileStatus status_;  // of the open file
};

}  // namespace platform::fs
