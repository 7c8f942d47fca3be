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

// Writes the value atomically (a temporary file renamed into place) under the key's lock; the
// value file is created when missing. False when the key does not exist or the write fails.
bool WriteNumber(std::wstring_view keyPath, std::wstring_view valueName, std::uint32_t value);

}  // namespace platform::keystore
