#include "platform/keystore/KeyStore.h"

#include "common/Strings.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/paths/Root.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::keystore {

namespace {

// A key path part or value name as one folder or file name: never empty, ".", ".." or with a slash.
std::optional<std::string> SafeComponent(std::wstring_view part) {
    std::string name = ToNarrow(part, CP_UTF8);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

std::optional<std::filesystem::path> KeyFolder(std::wstring_view keyPath) {
    auto folder = platform::paths::UnderRoot("/var/lib/tavrel-registry");
    while (!keyPath.empty()) {
        const auto slash = keyPath.find(L'\\');
        const auto part = keyPath.substr(0, slash);
        const auto name = SafeComponent(part);
        if (!name) return std::nullopt;
        folder /= *name;
        keyPath = slash == std::wstring_view::npos ? std::wstring_view() : keyPath.substr(slash + 1);
    }
    return folder;
}

std::optional<std::uint32_t> ParseNumber(const std::string& text) {
    std::string_view digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r' || digits.back() == ' '))
        digits.remove_suffix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool IsFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::uint32_t> ReadNumber(std::wstring_view keyPath, std::wstring_view valueName) {
    const auto folder = KeyFolder(keyPath);
    const auto name = SafeComponent(valueName);
    if (!folder || !name) return std::nullopt;
    const ipc::UniqueFd fd(::open((*folder / *name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) return std::nullopt;
    char buffer[32];
    const ssize_t got = ::read(fd.Get(), buffer, sizeof(buffer));
    if (got <= 0 || got == static_cast<ssize_t>(sizeof(buffer))) return std::nullopt;
    return ParseNumber(std::string(buffer, static_cast<std::size_t>(got)));
}

bool WriteNumber(std::wstring_view keyPath, std::wstring_view valueName, std::uint32_t value) {
    const auto folder = KeyFolder(keyPath);
    const auto name = SafeComponent(valueName);
    if (!folder || !name || !IsFolder(*folder)) return false;

    const ipc::UniqueFd lock(::open((*folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.Valid()) return false;
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }

    std::string temporary = (*folder / ("." + *name + ".XXXXXX")).string();
    const ipc::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.Valid()) return false;
    const std::string text = std::to_string(value) + "\n";
    // The rename keeps readers from ever seeing a half-written value. No fsync: the serial counter is
    // written for every handled message and is no record worth a disk flush each time.
    const bool written = ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fchmod(fd.Get(), 0644) == 0 &&
                         ::rename(temporary.c_str(), (*folder / *name).c_str()) == 0;
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace platform::keystore
