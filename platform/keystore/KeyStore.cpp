#include "platform/keystore/KeyStore.h"

#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/paths/Root.h"

#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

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

// The files of one value: its key's folder, the key's lock file and the value's file.
struct ValuePaths {
    std::filesystem::path folder;
    std::filesystem::path lock;
    std::filesystem::path value;
};

// The paths of a value, worked out again only when the key, the value or the platform root
// differs from the last call: the serial counter asks for the same value for every handled
// message, and building its paths cost more than the counter's own file work.
std::shared_ptr<const ValuePaths> PathsOf(std::wstring_view keyPath, std::wstring_view valueName) {
    struct Last {
        std::string root;
        std::wstring key;
        std::wstring name;
        std::shared_ptr<const ValuePaths> paths;
    };
    static std::mutex mutex;
    static std::optional<Last> last;
    std::string root = platform::paths::Root().native();
    std::lock_guard lock(mutex);
    if (last && last->root == root && last->key == keyPath && last->name == valueName) return last->paths;
    const auto folder = KeyFolder(keyPath);
    const auto name = SafeComponent(valueName);
    if (!folder || !name) return nullptr;
    last = Last{std::move(root), std::wstring(keyPath), std::wstring(valueName),
                std::make_shared<const ValuePaths>(ValuePaths{*folder, *folder / ".lock", *folder / *name})};
    return last->paths;
}

bool IsFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::uint32_t> ReadNumber(std::wstring_view keyPath, std::wstring_view valueName) {
    const auto paths = PathsOf(keyPath, valueName);
    if (!paths) return std::nullopt;
    // Values are written in place under the key's lock; reading under it too never catches a write
    // half done. A key nobody has written to yet has no lock file and nothing to wait for.
    const fs::UniqueFd lock(::open(paths->lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (lock && !fs::Lock(lock.Get(), fs::LockMode::Shared)) return std::nullopt;
    // A value is a few digits; anything of 32 bytes or more is no value of ours.
    const auto text = fs::ReadWholeFile(paths->value, 31, fs::Links::Refuse);
    if (!text || text->empty()) return std::nullopt;
    return ParseNumber(*text);
}

bool WriteNumber(std::wstring_view keyPath, std::wstring_view valueName, std::uint32_t value) {
    const auto paths = PathsOf(keyPath, valueName);
    if (!paths || !IsFolder(paths->folder)) return false;

    const fs::UniqueFd lock(::open(paths->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock || !fs::Lock(lock.Get(), fs::LockMode::Exclusive)) return false;

    // In place rather than a new file renamed over the old one: the serial counter is written for
    // every handled message, and a new inode and a rename each time cost more than the rest of
    // the message's handling. Readers hold the lock shared, so none sees a write half done. No
    // flush to the disk: the counter is no record worth one each time.
    return static_cast<bool>(fs::OverwriteFile(paths->value, std::to_string(value) + "\n", 0644));
}

bool IncrementNumber(std::wstring_view keyPath, std::wstring_view valueName) {
    const auto paths = PathsOf(keyPath, valueName);
    if (!paths || !IsFolder(paths->folder)) return false;

    const fs::UniqueFd lock(::open(paths->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock || !fs::Lock(lock.Get(), fs::LockMode::Exclusive)) return false;
    // Read and written through one descriptor: the counter moves for every handled message.
    const auto done = fs::RewriteFile(paths->value, 31, 0644, [](std::string_view text) {
        const std::uint32_t value = text.empty() ? 0 : ParseNumber(std::string(text)).value_or(0);
        return std::to_string(static_cast<std::uint32_t>(value + 1)) + "\n";
    });
    return static_cast<bool>(done);
}

}  // namespace platform::keystore
