/*
 * Stages new content in a temporary file beside the target and swaps it in with rename, which
 * replaces the name in one step. Begin creates the temporary and sets its lock, owner and mode.
 * Write and Sync fill it, and Commit renames it and, when durable, flushes the file and its
 * folder. Until committed_ is set, the destructor unlinks the temporary; a move hands that duty to
 * the new object.
 */
#include "platform/fs/FileReplacement.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform::fs {
namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    // A bare file name has no parent, so its folder is the current one; rename needs the temporary
    // on the target's file system.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

Result<std::pair<std::filesystem::path, UniqueFd>> CreateTemporary(const std::filesystem::path& folder,
                                                                   const std::string& name) {
    // A fixed name is removed and created anew with O_EXCL, so nothing already there is written
    // into.
    if (name.find("XXXXXX") == std::string::npos) {
        const auto path = folder / name;
        // What is left there is only a partial copy of an interrupted replacement.
        if (auto removed = RemoveFile(path); !removed) return removed.GetError();
        UniqueFd fd(::open(path.c_str(), O_CLOEXEC | O_CREAT | O_EXCL | O_WRONLY, 0600));
        if (!fd) return LastSystemError();
        return std::pair{path, std::move(fd)};
    }
    std::string pattern = (folder / name).string();
    // The suffix length after the last XXXXXX: for "tmp.XXXXXX.json" it is 15 - 4 - 6 = 5, the
    // length of ".json".
    const auto suffix = static_cast<int>(name.size() - name.rfind("XXXXXX") - 6);
    UniqueFd fd(::mkostemps(pattern.data(), suffix, O_CLOEXEC));
    if (!fd) return LastSystemError();
    return std::pair{std::filesystem::path(pattern), std::move(fd)};
}

}  // namespace

Result<FileReplacement> FileReplacement::Begin(const std::filesystem::path& target, const Options& options) {
    auto created = CreateTemporary(FolderOf(target), options.temporaryName);
    if (!created) return created.GetError();
    FileReplacement replacement(target, std::move(created->first), std::move(created->second), options.durable);
    const int fd = replacement.fd_.Get();
    if (options.locked) {
        if (auto locked = Lock(fd, LockMode::ExclusiveNow); !locked) {
            if (locked.GetError().code == EWOULDBLOCK) return Error{EBUSY, std::strerror(EBUSY)};
            return locked.GetError();
        }
    }
    std::uint32_t permissions = options.permissions;
    if (options.keepAccess) {
        if (const auto old = StatusOf(target)) {
            // A uid of -1 leaves the owner unchanged. The fchown result is ignored, so where the
            // caller may not give them, the file keeps its own.
            const auto owner = options.keepOwner ? static_cast<uid_t>(old->owner) : static_cast<uid_t>(-1);
            [[maybe_unused]] const int given = ::fchown(fd, owner, old->group);
            permissions = old->permissions & 0777;
        }
    }
    if (::fchmod(fd, permissions) != 0) return LastSystemError();
    return replacement;
}

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path temporary, UniqueFd fd,
                                 bool durable)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(std::move(fd)), durable_(durable) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::move(other.fd_)),
      durable_(other.durable_),
      committed_(std::exchange(other.committed_, true)) {}

FileReplacement::~FileReplacement() {
    // Any exit before a successful rename, including a failure in Begin, removes the temporary.
    if (!committed_) ::unlink(temporary_.c_str());
}

Result<void> FileReplacement::Write(std::string_view bytes) { return WriteAll(fd_.Get(), bytes.data(), bytes.size()); }

Result<void> FileReplacement::Sync() {
    if (::fsync(fd_.Get()) != 0) return LastSystemError();
    return {};
}

Result<void> FileReplacement::Commit() {
    if (durable_) {
        // Data is flushed before the rename, so the target name never points at content that did
        // not reach the disk.
        if (auto synced = Sync(); !synced) return synced;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return LastSystemError();
    // Set only after the rename succeeds; after a failed rename, the destructor removes the
    // temporary.
    committed_ = true;
    if (durable_) {
        // The rename itself reaches the disk with the folder.
        if (const UniqueFd folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder) {
            ::fsync(folder.Get());
        }
    }
    return {};
}

Result<FileStatus> FileReplacement::Status() const { return StatusOf(fd_.Get()); }

Result<void> ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                   const FileReplacement::Options& options) {
    auto replacement = FileReplacement::Begin(target, options);
    if (!replacement) return replacement.GetError();
    if (auto written = replacement->Write(bytes); !written) return written;
    return replacement->Commit();
}

}  // namespace platform::fs
