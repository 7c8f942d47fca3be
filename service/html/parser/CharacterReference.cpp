#include "service/html/parser/CharacterReference.h"

#include "base/Strings.h"
#include "service/html/parser/NamedReferenceTable.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The longest name, without its "&": a ";" further on cannot end a known name.
constexpr std::size_t kLongestName = 31;
// The longest of the names read without a ";" ("curren", "frac12", ...).
constexpr std::size_t kLongestLegacyName = 6;
constexpr std::size_t kShortestLegacyName = 2;

// The name's place in the table; names are ASCII, so any other character matches none.
const namedreferences::Entry* FindName(std::wstring_view name) {
    using namedreferences::kEntries;
    using namedreferences::kNames;
    const auto compare = [](const namedreferences::Entry& entry, std::wstring_view key) {
        const std::string_view written(kNames + entry.offset, entry.length);
        return std::lexicographical_compare(written.begin(), written.end(), key.begin(), key.end(),
                                            [](char a, wchar_t b) { return static_cast<wchar_t>(a) < b; });
    };
    const auto* end = kEntries + namedreferences::kEntryCount;
    const auto* found = std::lower_bound(kEntries, end, name, compare);
    if (found == end || found->length != name.size()) return nullptr;
    const std::string_view written(kNames + found->offset, found->length);
    return std::equal(written.begin(), written.end(), name.begin(),
                      [](char a, wchar_t b) { return static_cast<wchar_t>(a) == b; })
               ? found
               : nullptr;
}

bool IsLegacy(const namedreferences::Entry* entry) {
    const auto index = static_cast<std::uint16_t>(entry - namedreferences::kEntries);
    const auto* end = namedreferences::kLegacy + namedreferences::kLegacyCount;
    return std::binary_search(namedreferences::kLegacy, end, index);
}

bool IsAsciiAlphanumeric(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The C library's white space, which its number reading skips.
bool IsNumberSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 99;
}

// What a numeric reference gives, as HTML reads it: mail written on Windows refers to its code
// page's characters by their byte values ("&#150;" for a dash).
wchar_t NumericCharacter(std::uint32_t value, bool negative) {
    if (negative || value == 0 || value > kLastCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
        return static_cast<wchar_t>(kReplacement);
    }
    if (value >= 0x80 && value <= 0x9F) {
        const char byte = static_cast<char>(value);
        return ToWide(std::string_view(&byte, 1), CP_WINDOWS1252).front();
    }
    return static_cast<wchar_t>(value);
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
    if (p == digits) return false;
    if (p < end && *p == L';') ++p;
    position = p - 1;
    word += NumericCharacter(value, negative);
    return true;
}

void Append(const namedreferences::Entry& found, std::wstring& word) {
    word += static_cast<wchar_t>(found.first);
    if (found.second != 0) word += static_cast<wchar_t>(namedreferences::kSecond[found.second]);
}

bool DecodeNamed(const wchar_t*& position, const wchar_t* end, std::wstring& word, ReferencePlace place) {
    const wchar_t* name = position + 1;
    const wchar_t* limit = name + std::min<std::size_t>(end - name, kLongestName + 1);
    const wchar_t* run = name;
    while (run < limit && IsAsciiAlphanumeric(*run)) ++run;
    if (run == name) return false;
    // A whole name, written with its ";" or ending the text.
    if (run == end || *run == L';') {
        if (const auto* found = FindName(std::wstring_view(name, run - name))) {
            Append(*found, word);
            position = run == end ? run - 1 : run;
            return true;
        }
    }
    // The longest older name that the run starts with.
    for (auto length = std::min<std::size_t>(run - name, kLongestLegacyName); length >= kShortestLegacyName; --length) {
        const wchar_t* after = name + length;
        const auto* found = FindName(std::wstring_view(name, length));
        if (!found || !IsLegacy(found)) continue;
        if (place == ReferencePlace::AttributeValue && after < end && (IsAsciiAlphanumeric(*after) || *after == L'=')) {
            return false;
        }
        Append(*found, word);
        position = after - 1;
        return true;
    }
    return false;
}

}  // namespace

void DecodeCharacterReference(const wchar_t*& position, const wchar_t* end, std::wstring& word, ReferencePlace place) {
    const bool numeric = end - position >= 2 && position[1] == L'#';
    if (numeric ? DecodeNumeric(position, end, word) : DecodeNamed(position, end, word, place)) return;
    word += L'&';
}

std::wstring DecodeAttributeValue(std::wstring_view value) {
    if (value.find(L'&') == std::wstring_view::npos) return std::wstring(value);
    std::wstring decoded;
    decoded.reserve(value.size());
    const wchar_t* end = value.data() + value.size();
    for (const wchar_t* p = value.data(); p < end; ++p) {
        if (*p == L'&') {
            DecodeCharacterReference(p, end, decoded, ReferencePlace::AttributeValue);
        } else {
            decoded += *p;
        }
    }
    return decoded;
}
