#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Code pages callers name. On this platform the "ANSI" code page is UTF-8.
enum CodePage : unsigned {
    CP_ACP = 0,
    CP_UTF8 = 65001,
    CP_WINDOWS1252 = 1252,
    CP_LATIN1 = 28591,
};

// Narrow text up to its first zero byte to wide text. Invalid input becomes U+FFFD; never fails.
std::wstring ToWide(std::string_view narrow, unsigned codePage = CP_ACP);
// Wide text up to its first zero character to narrow text. Unpaired surrogates become U+FFFD
// (or "?" in a single-byte code page); never fails.
std::string ToNarrow(std::wstring_view wide, unsigned codePage = CP_ACP);

std::wstring ToLower(std::wstring_view text);        // A-Z only
std::string ToLowerNarrow(std::string_view text);    // A-Z only
std::wstring Trim(std::wstring_view text);           // space, tab, CR, LF
// White space of the template language: space, tab, LF, vertical tab, form feed, CR.
bool IsWhiteSpace(wchar_t c);
std::wstring TrimWhiteSpace(std::wstring_view text);
// The text without the occurrences of pattern found from left to right, none overlapping the one
// before; an empty pattern removes nothing. Linear in text and pattern, whatever their content.
std::wstring EraseAll(std::wstring_view text, std::wstring_view pattern);
std::wstring TextToHtml(std::wstring_view text, bool spacesAsNonBreaking);

bool IsValidUtf8(std::string_view bytes);

// The strict whole-number conversion: an optional sign followed by decimal digits and nothing else
// (no spaces), within the range of a signed 32-bit number; nothing otherwise.
std::optional<std::int32_t> ReadWholeNumber(std::wstring_view text);
// The lenient conversion (as the C library's wcstol reads): leading white space, an optional sign,
// for base 16 an optional "0x", then as many digits of the base as follow; nothing read gives 0.
// A value outside a signed 32-bit number is held at the nearest end of that range.
std::int32_t ReadLeadingNumber(std::wstring_view text, int base = 10);

// True when the text holds a CR, LF or NUL, which would let it end a protocol line early.
bool HasLineBreakOrNul(std::string_view text);

// UTF-16 little-endian for the binary formats (database record, pipe message). Characters outside
// the BMP become surrogate pairs; EncodeUtf16LE never splits a pair when it must stop at maxUnits.
std::string EncodeUtf16LE(std::wstring_view text, std::size_t maxUnits = std::wstring_view::npos);
// Decodes up to the first zero unit; lone surrogates become U+FFFD.
std::wstring DecodeUtf16LE(std::string_view bytes);

class CommaSeparatedList {
public:
    explicit CommaSeparatedList(std::wstring_view text);
    CommaSeparatedList(const CommaSeparatedList&) = delete;
    CommaSeparatedList& operator=(const CommaSeparatedList&) = delete;
    std::size_t GetCount() const { return items_.size(); }
    const std::wstring& GetItem(std::size_t index) const { return items_.at(index); }

private:
    std::vector<std::wstring> items_;
};

using COLORREF = std::uint32_t;

class Colour {
public:
    Colour() = default;
    // What ReadColourValue reads, black for anything else.
    explicit Colour(std::wstring_view text);
    COLORREF GetValue() const { return value_; }

private:
    COLORREF value_ = 0;
};

// An HTML colour value as mail writes it, white space around it ignored: "#rrggbb", six hexadecimal
// digits, "#rgb" or one of the CSS colour names in any case; nothing for anything else
// ("transparent" included).
std::optional<COLORREF> ReadColourValue(std::wstring_view text);

// The value of one hexadecimal digit of either case; nothing for any other character.
std::optional<unsigned> ReadHexDigit(wchar_t c);
// The same with 0 for any other character.
unsigned HexDigitValue(wchar_t c);
bool IsHexText(std::wstring_view text);
void InitColourNames();
