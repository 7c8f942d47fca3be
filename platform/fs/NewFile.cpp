/*
 * Writes new files without ever replacing an existing entry. WriteNewFile fills a temporary file
 * first, hard-links it under the first free candidate name and removes the temporary name. Where
 * links are not supported, it falls back to WriteDirectly, which writes each candidate with
 * O_EXCL. FittingName and Candidate keep every tried name within kMaxNameBytes, number suffix
 * included, and a writer that fails or throws has its file removed.
 */
#include "platform/fs/NewFile.h"

#include "base/Utf8.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace platform::fs {

namespace {

constexpr int kMaxNumber = 9999;
// A longer "extension" is a part of the name that happens to follow a dot.
constexpr std::size_t kMaxExtensionBytes = 32;

// "name", then "stem (1)ext", "stem (2)ext", ...
std::filesystem::path Candidate(const std::filesystem::path& name, int number) {
    // Number 0 is the plain name. Other numbers cut the name first to leave room for the suffix,
    // so " (12)" is never cut off; "a.eml" with 2 gives "a (2).eml".
    if (number == 0) return FittingName(name);
    const std::string suffix = " (" + std::to_string(number) + ")";
    const std::filesystem::path fitted = FittingName(name, suffix.size());
    return fitted.stem().string() + suffix + fitted.extension().string();
}

Result<void> WriteAndClose(UniqueFd fd, const ContentWriter& write) {
    if (auto written = write(fd.Get()); !written) return written.GetError();
    // Release hands the descriptor to close so that a close error is seen and the descriptor is
    // not closed a second time. On a writer failure the UniqueFd closes it instead.
    if (close(fd.Release()) != 0) return LastSystemError();
    return {};
}

// Makes `path` exclusively and writes the content: false when the name is taken. A file that could
// not be written whole is removed.
Result<bool> WriteExclusive(const std::filesystem::path& path, const ContentWriter& write) {
    // 0666 is reduced by the umask; EEXIST only means the caller should try another name.
    auto fd = CreateExclusive(path, 0666);
    if (!fd) {
        if (fd.GetError().code == EEXIST) return false;
        return fd.GetError();
    }
    Result<void> done;
    // A throwing writer must not leave a part-written file under the name, so the file is removed
    // and the exception passes on.
    try {
        done = WriteAndClose(std::move(*fd), write);
    } catch (...) {
        unlink(path.c_str());
        throw;
    }
    if (!done) {
        unlink(path.c_str());
        return done.GetError();
    }
    return true;
}

// A temporary file in the folder holding the content: its path.
Result<std::filesystem::path> WriteTemporary(const std::filesystem::path& folder, const ContentWriter& write) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is random and starts with a dot. A taken name moves on to the next of 100
        // draws, and any other failure ends the search.
        const auto path = folder / (".tavrel-" + std::to_string(random()) + ".tmp");
        auto made = WriteExclusive(path, write);
        if (!made) return made.GetError();
        if (*made) return path;
    }
    return Error{EEXIST, "no free temporary name"};
}

// These errno values mean the file system offers no hard links, for which writing directly is the
// fallback.
bool NoHardLinks(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS; }

// The content under the first free name, each name tried with O_EXCL.
Result<std::filesystem::path> WriteDirectly(const std::filesystem::path& folder, const std::filesystem::path& name,
                                            const ContentWriter& write) {
    for (int number = 0; number <= kMaxNumber; ++number) {
        const auto path = folder / Candidate(name, number);
        auto made = WriteExclusive(path, write);
        if (!made) return made.GetError();
        if (*made) return path;
    }
    return Error{EEXIST, "no free name"};
}

}  // namespace

std::filesystem::path FittingName(const std::filesystem::path& name, std::size_t room) {
    const std::string text = name.string();
    // Example: a 300-byte name ending in ".eml" with room 4 keeps ".eml" and cuts the stem to at
    // most 247 bytes, on a character boundary.
    if (text.size() + room <= kMaxNameBytes) return name;
    std::string extension = name.extension().string();
    // An overlong extension is dropped here and cut with the rest of the name as ordinary text.
    if (extension.size() > kMaxExtensionBytes) extension.clear();
    std::string stem = text.substr(0, text.size() - extension.size());
    stem.resize(utf8::FittingLength(stem, kMaxNameBytes - room - extension.size()));
    return stem + extension;
}

Result<std::filesystem::path> WriteNewFile(const std::filesystem::path& folder, const std::filesystem::path& name,
                                           std::string_view bytes) {
    return WriteNewFile(folder, name, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

Result<std::filesystem::path> WriteNewFile(const std::filesystem::path& folder, const std::filesystem::path& name,
                                           const ContentWriter& write) {
    auto temporary = WriteTemporary(folder, write);
    if (!temporary) return temporary.GetError();
    for (int number = 0; number <= kMaxNumber; ++number) {
        const auto path = folder / Candidate(name, number);
        // link fails with EEXIST on a taken name instead of replacing it, so the file appears
        // whole under the first free name; the temporary name is then dropped.
        if (link(temporary->c_str(), path.c_str()) == 0) {
            unlink(temporary->c_str());
            return path;
        }
        const int code = errno;
        if (code == EEXIST) continue;
        unlink(temporary->c_str());
        // The temporary file is removed before the writer runs a second time for the direct path,
        // which the ContentWriter contract allows.
        if (NoHardLinks(code)) return WriteDirectly(folder, name, write);
        return Error{static_cast<std::uint32_t>(code), std::strerror(code), FileFailureKind(code)};
    }
    // Every number from 0 to 9999 was taken.
    unlink(temporary->c_str());
    return Error{EEXIST, "no free name"};
}

}  // namespace platform::fs
