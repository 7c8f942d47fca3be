/*
 * Keeps one O_APPEND descriptor open between calls and checks the path's status before each write,
 * reopening when the file was removed, replaced or grew past maxSize.
 */
#include "platform/fs/AppendingFile.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"

#include <fcntl.h>

namespace platform::fs {

Result<void> AppendingFile::Append(const std::filesystem::path& path, std::string_view bytes,
                                   std::uint32_t permissions, std::uint64_t maxSize) {
    const auto named = StatusOf(path);
    // An oversized file is unlinked and the descriptor closed, so the open below creates a fresh
    // file.
    if (named && named->size > maxSize) {
        if (auto removed = RemoveFile(path); !removed) return removed;
        Close();
    } else if (fd_ && (!named || path != path_ || !named->IsSameFile(status_))) {
        Close();
    }
    if (!fd_) {
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, permissions));
        if (!fd) return LastSystemError();
        const auto opened = StatusOf(fd.Get());
        if (!opened) return opened.GetError();
        fd_ = std::move(fd);
        status_ = *opened;
        path_ = path;
    }
    return WriteAll(fd_.Get(), bytes.data(), bytes.size());
}

}  // namespace platform::fs
