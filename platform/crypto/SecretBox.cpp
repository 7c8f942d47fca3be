#include "platform/crypto/SecretBox.h"

#include "common/Exception.h"
#include "platform/crypto/WipeMemory.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/paths/Root.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::crypto {

namespace {

using Key = std::array<std::uint8_t, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory when it goes out of scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { WipeMemory(key.data(), key.size()); }
};

void InitialiseSodium() {
    if (sodium_init() < 0) throw Exception(static_cast<std::uint32_t>(EIO), TV_HERE);
}

std::filesystem::path KeyPath() { return platform::paths::UnderRoot("/etc/tavrel/machine.key"); }

// Reads the key; false when the file does not exist. A file of the wrong size is an error.
bool ReadKey(Key& key) {
    const ipc::UniqueFd fd(::open(KeyPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) {
        if (errno == ENOENT) return false;
        TV_THROW_ERRNO();
    }
    std::size_t done = 0;
    while (done < key.size()) {
        const ssize_t got = ::read(fd.Get(), key.data() + done, key.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) TV_THROW_ERRNO();
        if (got == 0) throw Exception(static_cast<std::uint32_t>(EINVAL), TV_HERE);
        done += static_cast<std::size_t>(got);
    }
    // A longer file is no key of ours either.
    unsigned char extra = 0;
    ssize_t more;
    while ((more = ::read(fd.Get(), &extra, 1)) < 0 && errno == EINTR) {
    }
    if (more != 0) throw Exception(static_cast<std::uint32_t>(EINVAL), TV_HERE);
    return true;
}

// Makes a new random key. It is written to a private temporary file and linked into place, so
// two programs making it at once agree on one key and nobody reads half a key.
void CreateKey() {
    const auto path = KeyPath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string temporary = (path.parent_path() / ".machine.key.XXXXXX").string();
    const ipc::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.Valid()) TV_THROW_ERRNO();
    struct Remove {
        const std::string& path;
        ~Remove() { ::unlink(path.c_str()); }
    } remove{temporary};
    KeyHolder fresh;
    randombytes_buf(fresh.key.data(), fresh.key.size());
    if (::write(fd.Get(), fresh.key.data(), fresh.key.size()) != static_cast<ssize_t>(fresh.key.size())) TV_THROW_ERRNO();
    if (::fsync(fd.Get()) != 0) TV_THROW_ERRNO();
    ipc::ShareWithGroup(fd.Get(), 0640);
    if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) TV_THROW_ERRNO();
}

}  // namespace

Bytes Seal(std::string_view plain) {
    InitialiseSodium();
    KeyHolder holder;
    if (!ReadKey(holder.key)) {
        CreateKey();
        if (!ReadKey(holder.key)) throw Exception(static_cast<std::uint32_t>(ENOENT), TV_HERE);
    }
    Bytes sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), sealed.data(), holder.key.data());
    return sealed;
}

std::optional<Bytes> Open(const Bytes& sealed) {
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    try {
        InitialiseSodium();
        KeyHolder holder;
        if (!ReadKey(holder.key)) return std::nullopt;
        Bytes plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
        if (crypto_secretbox_open_easy(plain.data(), sealed.data() + crypto_secretbox_NONCEBYTES,
                                       sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), holder.key.data()) != 0)
            return std::nullopt;
        return plain;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace platform::crypto
