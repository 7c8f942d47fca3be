#pragma once
#include <cstddef>
#include <cstdint>

// The HTML named character references (scripts/generate-named-references.py writes the table).
namespace namedreferences {

// One name: where it stands in kNames, and what it gives: one character, or two when kSecond at
// `second` is not 0.
struct Entry {
    std::uint16_t offset;
    std::uint8_t length;
    std::uint8_t second;
    char32_t first;
};

extern const char kNames[];
extern const char32_t kSecond[];
// Sorted by name, in byte order.
extern const Entry kEntries[];
extern const std::size_t kEntryCount;
// Places in kEntries of the older names that HTML also reads without their ";", ascending.
extern const std::uint16_t kLegacy[];
extern const std::size_t kLegacyCount;

}  // namespace namedreferences
