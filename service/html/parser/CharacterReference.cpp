#include "service/html/parser/CharacterReference.h"

#include "service/html/parser/NamedReferenceTable.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The longest name, without its "&": a ";" further on cannot end a known name.
constexpr std::size_t kLongestName = 31;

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
    const auto* found = FindName(std::wstring_view(name, terminator - name));
    if (!found) return false;
    word += static_cast<wchar_t>(found->first);
    if (found->second != 0) word += static_cast<wchar_t>(namedreferences::kSecond[found->second]);
    position = terminator;
    return true;
}

}  // namespace

void DecodeCharacterReference(const wchar_t*& position, const wchar_t* end, std::wstring& word) {
    const bool numeric = end - position >= 2 && position[1] == L'#';
    if (numeric ? DecodeNumeric(position, end, word) : DecodeNamed(position, end, word)) return;
    word += L'&';
}
