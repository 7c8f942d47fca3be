#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The RFC 1321 message digest. Its lower-case hexadecimal form is the account key and the message
// key of the database of handled messages, so it must be the standard digest, byte for byte.
class MD5 {
public:
    MD5();

    void update(const unsigned char* input, std::size_t length);
    void update(std::string_view bytes);
    void finalize();
    // 32 lower-case hexadecimal digits; empty (with a message on stderr) before finalize().
    std::string hex_digest() const;

private:
    void init();
    void transform(const unsigned char block[64]);

    std::array<std::uint32_t, 4> state_{};
    std::uint64_t count_ = 0;  // bits hashed so far
    std::array<unsigned char, 64> buffer_{};
    std::array<unsigned char, 16> digest_{};
    bool finalized_ = false;
};

// Digest of the bytes as 32 lower-case hexadecimal digits, in the wide form the keys use.
std::wstring MD5HexDigest(std::string_view bytes);
