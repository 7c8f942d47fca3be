#pragma once
// The one UTF-8 codec. Header only, so that docspool and the PDF library, which link nothing of
// ours, decode and encode exactly as the base library does.
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes the sequence at `pos` and moves past it. An ill-formed sequence yields U+FFFD and
// consumes its maximal valid prefix (at least one byte), so each broken sequence becomes one
// replacement.
inline char32_t Decode(std::string_view bytes, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos++);
    if (lead < 0x80) return lead;

    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos >= bytes.size()) return kReplacement;
        const unsigned char c = byte(pos);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) return kReplacement;
        value = (value << 6) | (c & 0x3F);
        ++pos;
    }
    return value;
}

// Reads one character of wide text and moves past it. Wide strings hold code points, but a
// surrogate pair that arrived in two elements is joined; any other surrogate or a value above
// U+10FFFF is U+FFFD.
inline char32_t NextCodePoint(std::wstring_view text, std::size_t& pos) {
    const auto c = static_cast<char32_t>(text[pos++]);
    if (IsHighSurrogate(c) && pos < text.size() && IsLowSurrogate(static_cast<char32_t>(text[pos]))) {
        const auto low = static_cast<char32_t>(text[pos++]);
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    if (IsSurrogate(c) || c > 0x10FFFF) return kReplacement;
    return c;
}

// Appends one code point; a surrogate or a value above U+10FFFF is written as U+FFFD.
inline void Append(std::string& out, char32_t c) {
    if (IsSurrogate(c) || c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the longest start of `bytes` that is at most `limit` bytes and does not end inside
// a sequence.
inline std::size_t FittingLength(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Wide text from UTF-8, every byte of it (a zero byte included).
inline std::wstring ToWide(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) wide += static_cast<wchar_t>(Decode(bytes, pos));
    return wide;
}

// UTF-8 from wide text, every character of it (a zero included).
inline std::string FromWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) Append(bytes, NextCodePoint(text, pos));
    return bytes;
}

}  // namespace utf8
