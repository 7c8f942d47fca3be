/*
 * Wraps POSIX calls for the program's file-system tasks: finding the application-data folder and
 * the running program, checking for entries, matching names against wildcards, and making files
 * and folders that must be new or private. The functions returning Result report errno through
 * LastSystemError; the others throw through TV_THROW_ERRNO or Exception. No function keeps state
 * between calls. Descriptors and directory handles are held by UniqueFd or a unique_ptr and closed
 * on return.
 */
#include "platform/fs/FileSystem.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/fs/DescriptorIo.h"
#include "platform/paths/Root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace platform::fs {
namespace {

// '*' and '?' wildcards over a whole name.
bool Matches(std::string_view pattern, std::string_view name) {
    // The match is greedy, backtracking to the last '*': starP and starN remember where the star
    // is and how much of the name it has taken, and on a mismatch the star takes one more
    // character. Example: "a*c" against "abbc" matches 'a', records the star at n=1, fails 'c' on
    // both 'b's while the star grows, then matches 'c' at n=3.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Only trailing '*'s, skipped just above, may be left over, so "ab*" matches "ab" but "ab?"
    // does not.
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::filesystem::path InstalledCommonAppDataFolder() { return "/var/lib"; }

std::optional<std::filesystem::path> CommonAppDataFolder() {
    const auto folder = paths::UnderRoot(InstalledCommonAppDataFolder());
    std::error_code error;
    // Errors from is_directory and create_directories land in error and lead to nullopt rather
    // than a throw.
    if (std::filesystem::is_directory(folder, error)) return folder;
    // A private root (tests, the demonstration) starts empty; the real /var/lib always exists.
    if (paths::Root() != std::filesystem::path("/") && std::filesystem::create_directories(folder, error)) {
        return folder;
    }
    return std::nullopt;
}

std::filesystem::path ExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink does not terminate the text and cuts it at the buffer's size, so a length equal
        // to the size may be a cut path. In that case the buffer is doubled (256, 512, ...) and
        // the read repeated.
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) TV_THROW_ERRNO();
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool EntryExists(const std::filesystem::path& path) {
    struct stat info;
    // lstat looks at the entry itself, so a link pointing nowhere still counts.
    return lstat(path.c_str(), &info) == 0;
}

bool AnyEntryMatches(const std::filesystem::path& folder, std::string_view pattern) {
    // An empty folder means the current directory, and a folder that cannot be opened gives false,
    // as if nothing matched.
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (Matches(pattern, name)) return true;
    }
    return false;
}

Result<UniqueFd> CreateExclusive(const std::filesystem::path& path, std::uint32_t permissions) {
    // O_EXCL fails on any existing name, a link included, so the file returned is always new; the
    // permissions are reduced by the umask.
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions));
    if (!fd) return LastSystemError();
    return fd;
}

Result<void> MakeFolder(const std::filesystem::path& folder, std::uint32_t permissions) {
    if (mkdir(folder.c_str(), permissions) != 0 && errno != EEXIST) return LastSystemError();
    return {};
}

std::filesystem::path CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view suffix) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // mkostemps replaces the six X's in place and keeps the suffix's length after them, so pattern
    // holds the final name. The descriptor closes on return, leaving only the empty file.
    const UniqueFd fd(mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
    if (!fd) TV_THROW_ERRNO();
    return pattern;
}

std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, std::string_view prefix) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp rewrites the X's in pattern in place, so pattern is the folder made.
    if (!mkdtemp(pattern.data())) TV_THROW_ERRNO();
    return pattern;
}

void EnsurePrivateFolder(const std::filesystem::path& folder) {
    // EEXIST is accepted here because the checks below decide whether an existing entry will do.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) TV_THROW_ERRNO();
    // Checked through a descriptor opened without following a link, so that what is checked is
    // what is used.
    const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // With O_NOFOLLOW and O_DIRECTORY, an entry that is a link or not a directory makes the open
    // fail and this throw.
    if (!fd) TV_THROW_ERRNO();
    struct stat info;
    if (fstat(fd.Get(), &info) != 0) TV_THROW_ERRNO();
    if (info.st_uid != geteuid()) {
        throw Exception(L"Temporary folder " + ToWide(folder.string()) + L" belongs to another user", TV_HERE);
    }
    // The mode changes only when it differs from 0700; extra bits such as setgid or sticky also
    // count as a difference.
    if ((info.st_mode & 07777) != 0700 && fchmod(fd.Get(), 0700) != 0) TV_THROW_ERRNO();
}

}  // namespace platform::fs
