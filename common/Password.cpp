/*
 * Converts passwords between clear text and a sealed, hexadecimal form, and reads the older
 * scrambled form. A Wipe guard clears the plain bytes whenever its scope ends, also by an
 * exception.
 */
#include "common/Password.h"

#include "base/Strings.h"
#include "platform/crypto/SecretBox.h"
#include "platform/crypto/WipeMemory.h"

namespace {

// Clears a password's bytes before their memory is given back.
template <typename Container>
struct Wipe {
    Container& bytes;
    // Runs before the container's own destructor, because the guard is declared after it.
    ~Wipe() {
        platform::crypto::WipeMemory(bytes.data(), bytes.size());
    }
};

}  // namespace

std::wstring BytesToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::vector<std::uint8_t> HexToBytes(std::wstring_view text) {
    // An odd length cannot be whole bytes, so nothing is returned. A bad digit anywhere also
    // discards the bytes already read.
    if (text.size() % 2 != 0) return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto high = ReadHexDigit(text[i]);
        const auto low = ReadHexDigit(text[i + 1]);
        if (!high || !low) return {};
        bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
    }
    return bytes;
}

std::wstring ProtectPassword(const std::wstring& text) {
    std::string plain = EncodeUtf16LE(text);
    Wipe<std::string> wipe{plain};
    // Two zero bytes make the terminating zero UTF-16 unit.
    plain.append(2, '\0');
    const auto sealed = platform::crypto::Seal(plain);
    return BytesToHex(sealed.data(), sealed.size());
}

std::wstring UnprotectPassword(const std::wstring& text) {
    try {
        auto plain = platform::crypto::Open(HexToBytes(text));
        if (!plain) return {};
        Wipe<std::vector<std::uint8_t>> wipe{*plain};
        return DecodeUtf16LE(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    } catch (...) {
        return {};
    }
}

std::wstring DecodeLegacyPassword(const std::wstring& text) {
    // The scrambling works on UTF-16 code units; only their low 8 bits change, so a surrogate stays
    // a surrogate of the same kind and a pair can be put together again.
    std::wstring password;
    password.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // wchar_t holds a whole code point here. A code point above the basic plane is split into
        // its surrogate pair, each unit is scrambled, and the pair is joined again. Example:
        // 0x1F600 gives D83D/DE00, these become D867/DE5A, and the result is 0x29E5A.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            const std::uint32_t high = (0xD800 + ((code - 0x10000) >> 10)) ^ kLegacyPasswordConstant;
            const std::uint32_t low = (0xDC00 + ((code - 0x10000) & 0x3FF)) ^ kLegacyPasswordConstant;
            password += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        } else {
            password += static_cast<wchar_t>(code ^ kLegacyPasswordConstant);
        }
    }
    return password;
}
