#include "common/XMLFile.h"

#include "common/Strings.h"
#include "platform/fs/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The codecs stop at a zero; a zero inside the file is carried through piece by piece.
std::wstring Decode(std::string_view bytes, unsigned codePage) {
    std::wstring text;
    for (;;) {
        const std::size_t zero = bytes.find('\0');
        text += ToWide(bytes.substr(0, zero), codePage);
        if (zero == std::string_view::npos) return text;
        text += L'\0';
        bytes.remove_prefix(zero + 1);
    }
}

std::string Encode(std::wstring_view text) {
    std::string bytes;
    for (;;) {
        const std::size_t zero = text.find(L'\0');
        bytes += ToNarrow(text.substr(0, zero), CP_UTF8);
        if (zero == std::wstring_view::npos) return bytes;
        bytes += '\0';
        text.remove_prefix(zero + 1);
    }
}

using platform::fs::UniqueFd;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.Get());
}

}  // namespace

std::optional<std::wstring> ReadXmlFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Decode(bytes, IsValidUtf8(bytes) ? CP_UTF8 : CP_LATIN1);
}

bool WriteXmlFile(const std::filesystem::path& path, std::wstring_view text) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / (path.filename().string() + ".XXXXXX")).string();
    UniqueFd temp(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!temp) return false;
    const std::filesystem::path tempPath = pattern;
    // The new file keeps the old one's owner group and mode (the manager writes, the service reads).
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (::fchown(temp.Get(), static_cast<uid_t>(-1), old.st_gid) != 0) { /* kept as made */ }
        ::fchmod(temp.Get(), old.st_mode & 07777);
    } else {
        ::fchmod(temp.Get(), 0660);
    }
    const bool written = WriteAll(temp.Get(), Encode(text)) && ::fsync(temp.Get()) == 0 &&
                         ::close(temp.Release()) == 0 && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!written) {
        ::unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}
