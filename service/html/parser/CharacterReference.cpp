#include "service/html/parser/CharacterReference.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// U+00A1 to U+00FF in code order.
constexpr std::array<std::wstring_view, 95> kLatin1Names{
    L"iexcl",  L"cent",   L"pound",  L"curren", L"yen",    L"brvbar", L"sect",   L"uml",    L"copy",   L"ordf",
    L"laquo",  L"not",    L"shy",    L"reg",    L"macr",   L"deg",    L"plusmn", L"sup2",   L"sup3",   L"acute",
    L"micro",  L"para",   L"middot", L"cedil",  L"sup1",   L"ordm",   L"raquo",  L"frac14", L"frac12", L"frac34",
    L"iquest", L"Agrave", L"Aacute", L"Acirc",  L"Atilde", L"Auml",   L"Aring",  L"AElig",  L"Ccedil", L"Egrave",
    L"Eacute", L"Ecirc",  L"Euml",   L"Igrave", L"Iacute", L"Icirc",  L"Iuml",   L"ETH",    L"Ntilde", L"Ograve",
    L"Oacute", L"Ocirc",  L"Otilde", L"Ouml",   L"times",  L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",  L"Uuml",
    L"Yacute", L"THORN",  L"szlig",  L"agrave", L"aacute", L"acirc",  L"atilde", L"auml",   L"aring",  L"aelig",
    L"ccedil", L"egrave", L"eacute", L"ecirc",  L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",   L"eth",
    L"ntilde", L"ograve", L"oacute", L"ocirc",  L"otilde", L"ouml",   L"divide", L"oslash", L"ugrave", L"uacute",
    L"ucirc",  L"uuml",   L"yacute", L"thorn",  L"yuml"};

// Names without their "&".
const std::unordered_map<std::wstring_view, wchar_t>& NamedReferences() {
    static const auto table = [] {
        std::unordered_map<std::wstring_view, wchar_t> names{
            {L"quot", L'"'}, {L"apos", L'\''}, {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"nbsp", L' '}};
        for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
            names.emplace(kLatin1Names[i], static_cast<wchar_t>(0xA1 + i));
        }
        return names;
    }();
    return table;
}

// The longest name, without its "&": a ";" further on cannot end a known name.
constexpr std::size_t kLongestName = 6;

// The C library's white space, which its number reading skips.
bool IsNumberSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 99;
}

// After "&#": leading white space, a sign, then the digits of the base, read leniently.
bool DecodeNumeric(const wchar_t*& position, const wchar_t* end, std::wstring& word) {
    const wchar_t* p = position + 2;
    int base = 10;
    if (p < end && (*p == L'x' || *p == L'X')) {
        base = 16;
        ++p;
    }
    while (p < end && IsNumberSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == L'+' || *p == L'-')) negative = *p++ == L'-';
    const wchar_t* digits = p;
    std::uint32_t value = 0;
    for (; p < end && DigitValue(*p) < base; ++p) {
        // Held just past the last code point: any longer run of digits gives the same character.
        value = std::min<std::uint32_t>(value * base + DigitValue(*p), kLastCodePoint + 1);
    }
    if (p == digits || value == 0) return false;
    if (p < end && *p == L';') ++p;
    position = p - 1;
    const bool valid = !negative && value <= kLastCodePoint && (value < 0xD800 || value > 0xDFFF);
    word += static_cast<wchar_t>(valid ? value : kReplacement);
    return true;
}

bool DecodeNamed(const wchar_t*& position, const wchar_t* end, std::wstring& word) {
    const wchar_t* name = position + 1;
    const wchar_t* limit = name + std::min<std::size_t>(end - name, kLongestName + 1);
    const wchar_t* terminator = std::find(name, limit, L';');
    if (terminator == limit && limit != end) return false;
    const auto& names = NamedReferences();
    const auto found = names.find(std::wstring_view(name, terminator - name));
    if (found == names.end()) return false;
    word += found->second;
    position = terminator;
    return true;
}

}  // namespace

void DecodeCharacterReference(const wchar_t*& position, const wchar_t* end, std::wstring& word) {
    const bool numeric = end - position >= 2 && position[1] == L'#';
    if (numeric ? DecodeNumeric(position, end, word) : DecodeNamed(position, end, word)) return;
    word += L'&';
}
