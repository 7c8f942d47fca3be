#pragma once
#include "base/Result.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

// A new version of a file, written to a temporary file in the same folder and renamed over the
// file in one step, so that readers see the old file or the new one, whole, never a part. Until
// Commit the old file is untouched; a replacement that is not committed removes its temporary file.
class FileReplacement {
public:
    struct Options {
        // The temporary file's name in the folder: with "XXXXXX" in it, those are made unique;
        // without, that name, and a file left by an earlier attempt is replaced.
        std::string temporaryName;
        // The permissions of the new file. With keepAccess, the permissions and the group of the
        // file it replaces, when there is one, and with keepOwner its owner too, as far as the
        // caller may give them (otherwise the new file keeps its own).
        std::uint32_t permissions = 0600;
        bool keepAccess = false;
        bool keepOwner = false;
        // Flushes the new file and the folder to the disk, so that a crash leaves one file or the
        // other. Without, a crash may leave an empty file.
        bool durable = true;
        // Holds an exclusive lock on the new file from the start, which it keeps after the rename.
        bool locked = false;
    };

    static Result<FileReplacement> Begin(const std::filesystem::path& target, const Options& options);
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;

    Result<void> Write(std::string_view bytes);
    // Flushes what was written to the disk (Commit does it too when durable).
    Result<void> Sync();
    // Puts the new file in place of the old one.
    Result<void> Commit();
    // The new file's status (after Commit: the file at the target path).
    Result<FileStatus> Status() const;

private:
    FileReplacement(std::filesystem::path target, std::filesystem::path temporary, UniqueFd fd, bool durable);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    bool durable_;
    bool committed_ = false;
};

// Replaces the file's content with `bytes` through a FileReplacement.
Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                   const FileReplacement::Options& options);

}  // namespace platform::fs
