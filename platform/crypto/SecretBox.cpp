#include "platform/crypto/SecretBox.h"

#include "base/Exception.h"
#include "platform/crypto/WipeMemory.h"
#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/paths/Root.h"

#include <algorithm>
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
    const auto fd = fs::OpenForReading(KeyPath(), fs::Links::Refuse);
    if (!fd) {
        if (fd.GetError().code == ENOENT) return false;
        throw Exception(fd.GetError().code, TV_HERE);
    }
    // Read straight into the key, with one byte more: a longer file is no key of ours either.
    std::array<std::uint8_t, sizeof(Key) + 1> bytes{};
    const auto got = fs::ReadFull(fd->Get(), bytes.data(), bytes.size());
    const std::size_t count = got ? *got : 0;
    std::copy_n(bytes.begin(), key.size(), key.begin());
    WipeMemory(bytes.data(), bytes.size());
    if (!got) throw Exception(got.GetError().code, TV_HERE);
    if (count != key.size()) throw Exception(static_cast<std::uint32_t>(EINVAL), TV_HERE);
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
    if (const auto written = fs::WriteAll(fd.Get(), fresh.key.data(), fresh.key.size()); !written) {
        throw Exception(written.GetError().code, TV_HERE);
    }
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
