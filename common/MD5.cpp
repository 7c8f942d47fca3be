/*
 * Computes the MD5 digest step by step. update collects input in a 64-byte buffer and passes each
 * full block to transform, which folds it into the four state words. finalize pads the input,
 * appends the bit count and writes the state out as 16 bytes, which hex_digest then reads. After
 * finalize, update and finalize do nothing but print to stderr; hex_digest does the same before
 * finalize. MD5HexDigest runs the whole sequence once on a fresh object.
 */
#include "common/MD5.h"

#include <cstring>
#include <iostream>

namespace {

// Step i of transform adds kSine[i] and rotates by kShift[i].
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr unsigned kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// Only called with kShift values, all between 4 and 23, so neither shift reaches 32.
std::uint32_t RotateLeft(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5::MD5() { init(); }

void MD5::init() {
    finalized_ = false;
    count_ = 0;
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    buffer_.fill(0);
    digest_.fill(0);
}

void MD5::transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Each block is read as 16 little-endian 32-bit words.
        x[i] = static_cast<std::uint32_t>(block[i * 4]) | (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // 64 steps in four rounds of 16. Each round has its own mixing function and its own order of
    // picking words g; the four registers then rotate one place.
    for (unsigned i = 0; i < 64; ++i) {
        std::uint32_t f;
        unsigned g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the running state rather than replacing it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const unsigned char* input, std::size_t length) {
    if (finalized_) {
        std::cerr << "MD5::update:  Can't update a finalized digest!" << std::endl;
        return;
    }
    // index is the number of bytes already waiting in the buffer, since count_ holds bits.
    // Example: with 10 bytes waiting, adding 60 fills the remaining 54, hashes that block, finds
    // no further full block (54 + 63 is not below 60) and leaves 6 bytes buffered at index 0.
    std::size_t index = static_cast<std::size_t>((count_ >> 3) & 0x3f);
    count_ += static_cast<std::uint64_t>(length) << 3;
    const std::size_t room = 64 - index;
    std::size_t i = 0;
    if (length >= room) {
        std::memcpy(buffer_.data() + index, input, room);
        transform(buffer_.data());
        for (i = room; i + 63 < length; i += 64) transform(input + i);
        index = 0;
    }
    if (length > i) std::memcpy(buffer_.data() + index, input + i, length - i);
}

void MD5::update(std::string_view bytes) {
    update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void MD5::finalize() {
    if (finalized_) {
        std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
        return;
    }
    unsigned char bits[8];
    // The bit count is taken before padding, because the padding's own update calls raise count_;
    // it is stored low byte first.
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<unsigned char>(count_ >> (8 * i));
    const std::size_t index = static_cast<std::size_t>((count_ >> 3) & 0x3f);
    // Pads to 56 bytes past a block boundary, leaving exactly 8 for the length. Example: index 60
    // gives 60 bytes of padding, and 120 mod 64 is 56.
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const unsigned char padding[64] = {0x80};
    update(padding, padLength);
    update(bits, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest_[i * 4 + j] = static_cast<unsigned char>(state_[i] >> (8 * j));
    }
    buffer_.fill(0);
    finalized_ = true;
}

std::string MD5::hex_digest() const {
    if (!finalized_) {
        std::cerr << "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!" << std::endl;
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        // High nibble first, so each byte reads as usual.
        hex[2 * i] = digits[digest_[i] >> 4];
        hex[2 * i + 1] = digits[digest_[i] & 0x0f];
    }
    return hex;
}

std::wstring MD5HexDigest(std::string_view bytes) {
    MD5 md5;
    md5.update(bytes);
    md5.finalize();
    const std::string hex = md5.hex_digest();
    // Widening each character is enough because the hex digits are ASCII.
    return std::wstring(hex.begin(), hex.end());
}
