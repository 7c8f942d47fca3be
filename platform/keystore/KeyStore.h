#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::keystore {

// A small store of named values standing in for the machine's registry: a key is a folder
// "/var/lib/tavrel-registry/<key path>" (under the platform root; backslashes of the key path
// separate folders) and a value is a file in it holding a 32-bit number in decimal. Keys are made
// by installation; the program never creates one.

// The value; nothing when the key or the value is missing or the value is not a 32-bit number.
std::optional<std::uint32_t> ReadNumber(std::wstring_view keyPath, std::wstring_view valueName);

// Writes the value in place under the key's lock (readers take it shared); the
// value file is created when missing. False when the key does not exist or the write fails.
bool WriteNumber(std::wstring_view keyPath, std::wstring_view valueName, std::uint32_t value);
// Adds one to a number value (a missing or unreadable one counts as 0; 4294967295 wraps to 0) under
// one hold of the key's lock, so no count is lost to another writer. False when the key is missing
// or the value cannot be written.
bool IncrementNumber(std::wstring_view keyPath, std::wstring_view valueName);

}  // namespace platform::keystore
