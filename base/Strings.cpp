/*
 * Converts text between wide strings and UTF-8, Latin-1, windows-1252 or UTF-16LE bytes, copying
 * leading ASCII without decoding. Also holds small helpers: ASCII case folding, trimming, erasing
 * every occurrence of a pattern, escaping text for HTML, reading whole or leading numbers,
 * splitting comma lists, and reading colours from hex forms or names. Any code page other than
 * CP_WINDOWS1252 and CP_LATIN1 is handled as UTF-8. The colour names live in one static map that
 * InitColourNames fills on first use; ReadColourValue calls it before each lookup, and after that
 * the map is only read.
 */
#include "base/Strings.h"

#include "base/Utf8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace {

// Bytes 0x80 to 0x9F of windows-1252. The five bytes the code page leaves undefined map to the C1
// control of the same value, as the system's own converter does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Any code page but the two single-byte ones counts as UTF-8, so CP_UTF8 and an unknown number
// convert the same way.
bool IsUtf8(unsigned codePage) { return codePage != CP_WINDOWS1252 && codePage != CP_LATIN1; }

// Latin-1 keeps code points up to 0xFF as their byte. Windows-1252 keeps ASCII and 0xA0 to 0xFF,
// which it shares with Latin-1, and finds the rest by a linear search of the table, where index i
// is byte 0x80 + i; the five undefined bytes come back as themselves. A character with no byte
// becomes '?'.
char SingleByte(char32_t c, unsigned codePage) {
    if (codePage == CP_LATIN1) return c <= 0xFF ? static_cast<char>(c) : '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// A function-local static, so the map exists at its first use whatever order other statics start
// in; InitColourNames fills it.
std::map<std::wstring, COLORREF>& ColourNames() {
    static std::map<std::wstring, COLORREF> names;
    return names;
}

// COLORREF layout, red in the low byte: Rgb(0x12, 0x34, 0x56) is 0x563412.
constexpr COLORREF Rgb(unsigned red, unsigned green, unsigned blue) { return red | (green << 8) | (blue << 16); }

// A character that is not a hex digit counts as 0, so HexPair('f', 'z') is 15 * 16 + 0 = 240.
COLORREF HexPair(wchar_t high, wchar_t low) { return HexDigitValue(high) * 16 + HexDigitValue(low); }

}  // namespace

std::wstring ToWide(std::string_view narrow, unsigned codePage) {
    // Text ends at the first NUL, whatever follows it; ToNarrow cuts the same way.
    if (const auto zero = narrow.find('\0'); zero != std::string_view::npos) narrow = narrow.substr(0, zero);
    std::wstring wide;
    if (!IsUtf8(codePage)) {
        // One wide character per byte: Latin-1 takes the byte's value, and windows-1252 does the
        // same except for 0x80 to 0x9F, which are read from the table.
        wide.reserve(narrow.size());
        for (const char ch : narrow) {
            const auto byte = static_cast<unsigned char>(ch);
            if (codePage == CP_WINDOWS1252 && byte >= 0x80 && byte <= 0x9F) {
                wide += static_cast<wchar_t>(kWindows1252High[byte - 0x80]);
            } else {
                wide += static_cast<wchar_t>(byte);
            }
        }
        return wide;
    }
    // ASCII, most text, is taken as it is; the rest decoded from its first other byte on.
    std::size_t ascii = 0;
    while (ascii < narrow.size() && static_cast<unsigned char>(narrow[ascii]) < 0x80) ++ascii;
    // Only the leading ASCII run is copied directly; from the first byte of 0x80 or more, the
    // whole rest, later ASCII included, goes to utf8::ToWide. For five bytes whose third is 0x80
    // or more, two are copied and three decoded.
    wide.assign(narrow.begin(), narrow.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii < narrow.size()) wide += utf8::ToWide(narrow.substr(ascii));
    return wide;
}

std::string ToNarrow(std::wstring_view wide, unsigned codePage) {
    if (const auto zero = wide.find(L'\0'); zero != std::wstring_view::npos) wide = wide.substr(0, zero);
    std::string narrow;
    narrow.reserve(wide.size());
    // ASCII is the same in every code page, and most text is ASCII: taken without decoding.
    std::size_t pos = 0;
    while (pos < wide.size() && wide[pos] >= 0 && wide[pos] < 0x80) ++pos;
    narrow.assign(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(pos));
    while (pos < wide.size()) {
        // NextCodePoint reads one code point and moves pos past it; each is then written as UTF-8
        // bytes or as the one byte SingleByte gives.
        const char32_t c = utf8::NextCodePoint(wide, pos);
        if (IsUtf8(codePage)) {
            utf8::Append(narrow, c);
        } else {
            narrow += SingleByte(c, codePage);
        }
    }
    return narrow;
}

// Folds only A to Z by adding 32; accented and other letters are kept as they are.
std::wstring ToLower(std::wstring_view text) {
    std::wstring lower(text);
    for (auto& c : lower) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    }
    return lower;
}

std::string ToLowerNarrow(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return lower;
}

// Blank here means only space, tab, CR and LF; text that is empty or all blank gives an empty
// string.
std::wstring Trim(std::wstring_view text) {
    constexpr std::wstring_view kBlank = L" \t\r\n";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::wstring_view::npos) return {};
    const auto last = text.find_last_not_of(kBlank);
    return std::wstring(text.substr(first, last - first + 1));
}

// Space and the controls 9 to 13 (tab, line feed, vertical tab, form feed and carriage return), so
// TrimWhiteSpace also cuts the two that Trim keeps.
bool IsWhiteSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

std::wstring TrimWhiteSpace(std::wstring_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsWhiteSpace(text[first])) ++first;
    while (last > first && IsWhiteSpace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

std::wstring EraseAll(std::wstring_view text, std::wstring_view pattern) {
    // An empty pattern, or one longer than the text, leaves the text as it is.
    if (pattern.empty() || pattern.size() > text.size()) return std::wstring(text);
    // Knuth-Morris-Pratt: a naive search costs text times pattern on a hostile pair such as
    // "aaa...a" in "aaa...ab".
    std::vector<std::size_t> border(pattern.size(), 0);
    // border[i] is the length of the longest proper prefix of pattern[0..i] that is also its
    // suffix: "abab" gives 0, 0, 1, 2.
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = border[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        border[i] = k;
    }
    std::wstring result;
    result.reserve(text.size());
    std::size_t kept = 0;  // start of the text not yet copied
    std::size_t matched = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        while (matched > 0 && text[i] != pattern[matched]) matched = border[matched - 1];
        if (text[i] == pattern[matched]) ++matched;
        if (matched == pattern.size()) {
            // Matches do not overlap: erasing "aa" from "aaaa" leaves nothing, and from "aaa" the
            // last 'a' stays. The text between kept and start is copied and the match is skipped.
            const std::size_t start = i + 1 - pattern.size();
            result.append(text, kept, start - kept);
            kept = i + 1;
            matched = 0;  // the next occurrence begins after this one
        }
    }
    // The tail after the last match, or the whole text when nothing matched.
    result.append(text, kept, text.size() - kept);
    return result;
}

// Each \n becomes <br> and each \r is dropped, so CRLF and LF both give one break. With
// spacesAsNonBreaking every space becomes &nbsp;, which keeps runs of spaces from collapsing in a
// browser.
std::wstring TextToHtml(std::wstring_view text, bool spacesAsNonBreaking) {
    std::wstring html;
    html.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
            case L'\n': html += L"<br>"; break;
            case L'\r': break;
            case L' ': html += spacesAsNonBreaking ? L"&nbsp;" : L" "; break;
            case L'"': html += L"&quot;"; break;
            case L'&': html += L"&amp;"; break;
            case L'<': html += L"&lt;"; break;
            case L'>': html += L"&gt;"; break;
            default: html += c; break;
        }
    }
    return html;
}

bool IsValidUtf8(std::string_view bytes) {
    // Decode moves pos past each sequence and gives kReplacement for a broken one; empty input is
    // valid.
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (utf8::Decode(bytes, pos) == utf8::kReplacement) {
            // A literal U+FFFD (EF BF BD) is valid; a replacement from a broken sequence is not.
            if (pos - start != 3 || bytes.substr(start, 3) != "\xEF\xBF\xBD") return false;
        }
    }
    return true;
}

// The set is built with length 3 so that the NUL is in it; a plain string literal would end the
// set before it.
bool HasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// maxUnits caps the UTF-16 units written, with npos meaning no cap; a character that needs a
// surrogate pair and would cross the cap is left out whole, and nothing after it is written.
std::string EncodeUtf16LE(std::wstring_view text, std::size_t maxUnits) {
    // At most two units of two bytes per character; written in place and cut to size at the end.
    std::string bytes(2 * std::min(2 * text.size(), maxUnits), '\0');
    std::size_t units = 0;
    std::size_t used = 0;
    const auto put = [&](char32_t unit) {
        bytes[used++] = static_cast<char>(unit & 0xFF);
        bytes[used++] = static_cast<char>((unit >> 8) & 0xFF);
    };
    // ASCII, most text, is a byte and a zero per character: written without decoding.
    std::size_t pos = 0;
    // Each ASCII character is one unit, so this run also stops at maxUnits; only the low byte is
    // set, and the high byte keeps the zero the buffer was filled with.
    for (const std::size_t ascii = std::min(text.size(), maxUnits); pos < ascii && text[pos] >= 0 && text[pos] < 0x80; ++pos) {
        bytes[used] = static_cast<char>(text[pos]);
        used += 2;
    }
    units = pos;
    while (pos < text.size()) {
        const char32_t c = utf8::NextCodePoint(text, pos);
        const std::size_t needed = c >= 0x10000 ? 2 : 1;
        if (maxUnits != std::wstring_view::npos && units + needed > maxUnits) break;
        if (needed == 2) {
            // A pair for U+1F600: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D give 0xD83D
            // and whose low ten bits 0x200 give 0xDE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
        units += needed;
    }
    bytes.resize(used);
    return bytes;
}

// Little-endian units are read up to the first zero unit, which ends the text; a high surrogate
// directly followed by a low one joins into one code point, and any other surrogate becomes
// kReplacement.
std::wstring DecodeUtf16LE(std::string_view bytes) {
    std::wstring text;
    const std::size_t count = bytes.size() / 2;
    const auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unit(i);
        if (u == 0) return text;
        if (utf8::IsHighSurrogate(u) && i + 1 < count && utf8::IsLowSurrogate(unit(i + 1))) {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            text += static_cast<wchar_t>(utf8::IsSurrogate(u) ? utf8::kReplacement : u);
        }
    }
    // A dangling odd byte is half a unit.
    if (bytes.size() % 2 != 0) text += static_cast<wchar_t>(utf8::kReplacement);
    return text;
}

// The whole text must be an optional sign and at least one decimal digit, with no blanks. The
// value is built in 64 bits and given up once past 2147483648, the size of INT32_MIN, so
// "-2147483648" is read while "2147483648" and "+" are not.
std::optional<std::int32_t> ReadWholeNumber(std::wstring_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) i = 1;
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + (text[i] - L'0');
        // Stopping here keeps a long string of digits from overflowing the 64-bit value.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

namespace {

// The value of a digit of base 10 or 16, or 16 for anything else.
unsigned DigitValue(wchar_t c, int base) {
    // Decimal digits count in either base and letters only in base 16; any other character becomes
    // 16, past every digit of both bases.
    if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
    return base == 16 ? ReadHexDigit(c).value_or(16) : 16;
}

}  // namespace

// Skips leading white space, then a sign and, in base 16, a 0x prefix; digits are read up to the
// first other character, and the rest is ignored. No digits gives 0, and values past the int32
// range are clamped: "  -99999999999x" gives INT32_MIN.
std::int32_t ReadLeadingNumber(std::wstring_view text, int base) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    if (base == 16 && i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
        DigitValue(text[i + 2], base) < 16) {
        // The prefix is skipped only when a hex digit follows it, so "0x" and "0xg" read as the 0
        // before the x.
        i += 2;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = DigitValue(text[i], base);
        if (digit >= static_cast<unsigned>(base)) break;
        // Past the range the value only has to stay past it.
        if (value <= std::int64_t{INT32_MAX} + 1) value = value * base + digit;
    }
    if (negative) value = -value;
    // A value that stopped growing past 2147483648 clamps to INT32_MAX, or to INT32_MIN once
    // negated.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Splits at every comma and trims only spaces from each piece; empty or all-space pieces are
// dropped, so "a, ,b," gives "a" and "b". The test start <= size lets the piece after a final
// comma be looked at, and start = size + 1 then ends the loop.
CommaSeparatedList::CommaSeparatedList(std::wstring_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(L',', start);
        if (end == std::wstring_view::npos) end = text.size();
        auto piece = text.substr(start, end - start);
        const auto first = piece.find_first_not_of(L' ');
        if (first != std::wstring_view::npos) {
            const auto last = piece.find_last_not_of(L' ');
            items_.emplace_back(piece.substr(first, last - first + 1));
        }
        start = end + 1;
    }
}

// Text that ReadColourValue cannot read gives 0, which Rgb makes of black.
Colour::Colour(std::wstring_view text) : value_(ReadColourValue(text).value_or(0)) {}

std::optional<COLORREF> ReadColourValue(std::wstring_view text) {
    // Outer blanks are cut first; text that is empty or all blank is no colour.
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring_view::npos) return std::nullopt;
    // first is a non-blank, so find_last_not_of finds one too and the length is at least 1.
    text = text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
    // "#rrggbb" is read whatever its digits are (a character that is not one counts as 0).
    if (text.size() == 7 && text[0] == L'#') {
        return Rgb(HexPair(text[1], text[2]), HexPair(text[3], text[4]), HexPair(text[5], text[6]));
    }
    if (text.size() == 6 && IsHexText(text)) {
        return Rgb(HexPair(text[0], text[1]), HexPair(text[2], text[3]), HexPair(text[4], text[5]));
    }
    // The short form doubles each digit: "#f80" gives 0xFF, 0x88 and 0x00.
    if (text.size() == 4 && text[0] == L'#' && IsHexText(text.substr(1))) {
        return Rgb(HexPair(text[1], text[1]), HexPair(text[2], text[2]), HexPair(text[3], text[3]));
    }
    // Anything else is taken as a name; the lookup lower-cases it, so "Red" and "RED" both find
    // red.
    InitColourNames();
    const auto& names = ColourNames();
    if (const auto found = names.find(ToLower(text)); found != names.end()) return found->second;
    return std::nullopt;
}

std::optional<unsigned> ReadHexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
    if (c >= L'a' && c <= L'f') return static_cast<unsigned>(c - L'a' + 10);
    if (c >= L'A' && c <= L'F') return static_cast<unsigned>(c - L'A' + 10);
    return std::nullopt;
}

unsigned HexDigitValue(wchar_t c) { return ReadHexDigit(c).value_or(0); }

bool IsHexText(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return ReadHexDigit(c).has_value(); });
}

void InitColourNames() {
    // Filled once, then only read; the static guard makes the first fill safe from any thread.
    static const bool filled = [] {
        auto& names = ColourNames();
        // Keys are lower case, since ReadColourValue looks names up lower-cased; the gray and grey
        // spellings both appear with equal values.
        names = {
            {L"aliceblue", Rgb(0xF0, 0xF8, 0xFF)}, {L"antiquewhite", Rgb(0xFA, 0xEB, 0xD7)},
            {L"aqua", Rgb(0x00, 0xFF, 0xFF)}, {L"aquamarine", Rgb(0x7F, 0xFF, 0xD4)},
            {L"azure", Rgb(0xF0, 0xFF, 0xFF)}, {L"beige", Rgb(0xF5, 0xF5, 0xDC)},
            {L"bisque", Rgb(0xFF, 0xE4, 0xC4)}, {L"black", Rgb(0x00, 0x00, 0x00)},
            {L"blanchedalmond", Rgb(0xFF, 0xEB, 0xCD)}, {L"blue", Rgb(0x00, 0x00, 0xFF)},
            {L"blueviolet", Rgb(0x8A, 0x2B, 0xE2)}, {L"brown", Rgb(0xA5, 0x2A, 0x2A)},
            {L"burlywood", Rgb(0xDE, 0xB8, 0x87)}, {L"cadetblue", Rgb(0x5F, 0x9E, 0xA0)},
            {L"chartreuse", Rgb(0x7F, 0xFF, 0x00)}, {L"chocolate", Rgb(0xD2, 0x69, 0x1E)},
            {L"coral", Rgb(0xFF, 0x7F, 0x50)}, {L"cornflowerblue", Rgb(0x64, 0x95, 0xED)},
            {L"cornsilk", Rgb(0xFF, 0xF8, 0xDC)}, {L"crimson", Rgb(0xDC, 0x14, 0x3C)},
            {L"cyan", Rgb(0x00, 0xFF, 0xFF)}, {L"darkblue", Rgb(0x00, 0x00, 0x8B)},
            {L"darkcyan", Rgb(0x00, 0x8B, 0x8B)}, {L"darkgoldenrod", Rgb(0xB8, 0x86, 0x0B)},
            {L"darkgray", Rgb(0xA9, 0xA9, 0xA9)}, {L"darkgreen", Rgb(0x00, 0x64, 0x00)},
            {L"darkgrey", Rgb(0xA9, 0xA9, 0xA9)}, {L"darkkhaki", Rgb(0xBD, 0xB7, 0x6B)},
            {L"darkmagenta", Rgb(0x8B, 0x00, 0x8B)}, {L"darkolivegreen", Rgb(0x55, 0x6B, 0x2F)},
            {L"darkorange", Rgb(0xFF, 0x8C, 0x00)}, {L"darkorchid", Rgb(0x99, 0x32, 0xCC)},
            {L"darkred", Rgb(0x8B, 0x00, 0x00)}, {L"darksalmon", Rgb(0xE9, 0x96, 0x7A)},
            {L"darkseagreen", Rgb(0x8F, 0xBC, 0x8F)}, {L"darkslateblue", Rgb(0x48, 0x3D, 0x8B)},
            {L"darkslategray", Rgb(0x2F, 0x4F, 0x4F)}, {L"darkslategrey", Rgb(0x2F, 0x4F, 0x4F)},
            {L"darkturquoise", Rgb(0x00, 0xCE, 0xD1)}, {L"darkviolet", Rgb(0x94, 0x00, 0xD3)},
            {L"deeppink", Rgb(0xFF, 0x14, 0x93)}, {L"deepskyblue", Rgb(0x00, 0xBF, 0xFF)},
            {L"dimgray", Rgb(0x69, 0x69, 0x69)}, {L"dimgrey", Rgb(0x69, 0x69, 0x69)},
            {L"dodgerblue", Rgb(0x1E, 0x90, 0xFF)}, {L"firebrick", Rgb(0xB2, 0x22, 0x22)},
            {L"floralwhite", Rgb(0xFF, 0xFA, 0xF0)}, {L"forestgreen", Rgb(0x22, 0x8B, 0x22)},
            {L"fuchsia", Rgb(0xFF, 0x00, 0xFF)}, {L"gainsboro", Rgb(0xDC, 0xDC, 0xDC)},
            {L"ghostwhite", Rgb(0xF8, 0xF8, 0xFF)}, {L"gold", Rgb(0xFF, 0xD7, 0x00)},
            {L"goldenrod", Rgb(0xDA, 0xA5, 0x20)}, {L"gray", Rgb(0x80, 0x80, 0x80)},
            {L"green", Rgb(0x00, 0x80, 0x00)}, {L"greenyellow", Rgb(0xAD, 0xFF, 0x2F)},
            {L"grey", Rgb(0x80, 0x80, 0x80)}, {L"honeydew", Rgb(0xF0, 0xFF, 0xF0)},
            {L"hotpink", Rgb(0xFF, 0x69, 0xB4)}, {L"indianred", Rgb(0xCD, 0x5C, 0x5C)},
            {L"indigo", Rgb(0x4B, 0x00, 0x82)}, {L"ivory", Rgb(0xFF, 0xFF, 0xF0)},
            {L"khaki", Rgb(0xF0, 0xE6, 0x8C)}, {L"lavender", Rgb(0xE6, 0xE6, 0xFA)},
            {L"lavenderblush", Rgb(0xFF, 0xF0, 0xF5)}, {L"lawngreen", Rgb(0x7C, 0xFC, 0x00)},
            {L"lemonchiffon", Rgb(0xFF, 0xFA, 0xCD)}, {L"lightblue", Rgb(0xAD, 0xD8, 0xE6)},
            {L"lightcoral", Rgb(0xF0, 0x80, 0x80)}, {L"lightcyan", Rgb(0xE0, 0xFF, 0xFF)},
            {L"lightgoldenrodyellow", Rgb(0xFA, 0xFA, 0xD2)}, {L"lightgray", Rgb(0xD3, 0xD3, 0xD3)},
            {L"lightgreen", Rgb(0x90, 0xEE, 0x90)}, {L"lightgrey", Rgb(0xD3, 0xD3, 0xD3)},
            {L"lightpink", Rgb(0xFF, 0xB6, 0xC1)}, {L"lightsalmon", Rgb(0xFF, 0xA0, 0x7A)},
            {L"lightseagreen", Rgb(0x20, 0xB2, 0xAA)}, {L"lightskyblue", Rgb(0x87, 0xCE, 0xFA)},
            {L"lightslategray", Rgb(0x77, 0x88, 0x99)}, {L"lightslategrey", Rgb(0x77, 0x88, 0x99)},
            {L"lightsteelblue", Rgb(0xB0, 0xC4, 0xDE)}, {L"lightyellow", Rgb(0xFF, 0xFF, 0xE0)},
            {L"lime", Rgb(0x00, 0xFF, 0x00)}, {L"limegreen", Rgb(0x32, 0xCD, 0x32)},
            {L"linen", Rgb(0xFA, 0xF0, 0xE6)}, {L"magenta", Rgb(0xFF, 0x00, 0xFF)},
            {L"maroon", Rgb(0x80, 0x00, 0x00)}, {L"mediumaquamarine", Rgb(0x66, 0xCD, 0xAA)},
            {L"mediumblue", Rgb(0x00, 0x00, 0xCD)}, {L"mediumorchid", Rgb(0xBA, 0x55, 0xD3)},
            {L"mediumpurple", Rgb(0x93, 0x70, 0xDB)}, {L"mediumseagreen", Rgb(0x3C, 0xB3, 0x71)},
            {L"mediumslateblue", Rgb(0x7B, 0x68, 0xEE)}, {L"mediumspringgreen", Rgb(0x00, 0xFA, 0x9A)},
            {L"mediumturquoise", Rgb(0x48, 0xD1, 0xCC)}, {L"mediumvioletred", Rgb(0xC7, 0x15, 0x85)},
            {L"midnightblue", Rgb(0x19, 0x19, 0x70)}, {L"mintcream", Rgb(0xF5, 0xFF, 0xFA)},
            {L"mistyrose", Rgb(0xFF, 0xE4, 0xE1)}, {L"moccasin", Rgb(0xFF, 0xE4, 0xB5)},
            {L"navajowhite", Rgb(0xFF, 0xDE, 0xAD)}, {L"navy", Rgb(0x00, 0x00, 0x80)},
            {L"oldlace", Rgb(0xFD, 0xF5, 0xE6)}, {L"olive", Rgb(0x80, 0x80, 0x00)},
            {L"olivedrab", Rgb(0x6B, 0x8E, 0x23)}, {L"orange", Rgb(0xFF, 0xA5, 0x00)},
            {L"orangered", Rgb(0xFF, 0x45, 0x00)}, {L"orchid", Rgb(0xDA, 0x70, 0xD6)},
            {L"palegoldenrod", Rgb(0xEE, 0xE8, 0xAA)}, {L"palegreen", Rgb(0x98, 0xFB, 0x98)},
            {L"paleturquoise", Rgb(0xAF, 0xEE, 0xEE)}, {L"palevioletred", Rgb(0xDB, 0x70, 0x93)},
            {L"papayawhip", Rgb(0xFF, 0xEF, 0xD5)}, {L"peachpuff", Rgb(0xFF, 0xDA, 0xB9)},
            {L"peru", Rgb(0xCD, 0x85, 0x3F)}, {L"pink", Rgb(0xFF, 0xC0, 0xCB)},
            {L"plum", Rgb(0xDD, 0xA0, 0xDD)}, {L"powderblue", Rgb(0xB0, 0xE0, 0xE6)},
            {L"purple", Rgb(0x80, 0x00, 0x80)}, {L"rebeccapurple", Rgb(0x66, 0x33, 0x99)},
            {L"red", Rgb(0xFF, 0x00, 0x00)}, {L"rosybrown", Rgb(0xBC, 0x8F, 0x8F)},
            {L"royalblue", Rgb(0x41, 0x69, 0xE1)}, {L"saddlebrown", Rgb(0x8B, 0x45, 0x13)},
            {L"salmon", Rgb(0xFA, 0x80, 0x72)}, {L"sandybrown", Rgb(0xF4, 0xA4, 0x60)},
            {L"seagreen", Rgb(0x2E, 0x8B, 0x57)}, {L"seashell", Rgb(0xFF, 0xF5, 0xEE)},
            {L"sienna", Rgb(0xA0, 0x52, 0x2D)}, {L"silver", Rgb(0xC0, 0xC0, 0xC0)},
            {L"skyblue", Rgb(0x87, 0xCE, 0xEB)}, {L"slateblue", Rgb(0x6A, 0x5A, 0xCD)},
            {L"slategray", Rgb(0x70, 0x80, 0x90)}, {L"slategrey", Rgb(0x70, 0x80, 0x90)},
            {L"snow", Rgb(0xFF, 0xFA, 0xFA)}, {L"springgreen", Rgb(0x00, 0xFF, 0x7F)},
            {L"steelblue", Rgb(0x46, 0x82, 0xB4)}, {L"tan", Rgb(0xD2, 0xB4, 0x8C)},
            {L"teal", Rgb(0x00, 0x80, 0x80)}, {L"thistle", Rgb(0xD8, 0xBF, 0xD8)},
            {L"tomato", Rgb(0xFF, 0x63, 0x47)}, {L"turquoise", Rgb(0x40, 0xE0, 0xD0)},
            {L"violet", Rgb(0xEE, 0x82, 0xEE)}, {L"wheat", Rgb(0xF5, 0xDE, 0xB3)},
            {L"white", Rgb(0xFF, 0xFF, 0xFF)}, {L"whitesmoke", Rgb(0xF5, 0xF5, 0xF5)},
            {L"yellow", Rgb(0xFF, 0xFF, 0x00)}, {L"yellowgreen", Rgb(0x9A, 0xCD, 0x32)},
        };
        // The flag is never read; what matters is that the lambda runs once.
        return true;
    }();
    (void)filled;
}
