#pragma once
#include <cstdint>
#include <string>

// The message serial counter, "SerialNumber" in the key "Software\Kestrane\Tavrel 2" of the
// machine's key store. The key is made by installation and never by the program: without it the
// counter reads 0 and stays 0.

// 0 when the key or the value is missing.
std::uint32_t GetSerialNumber();
// Failures are ignored.
void SetSerialNumber(std::uint32_t value);
// Writes the counter plus one, wrapping from 4294967295 to 0. Called once for every message that
// passes an account's rules.
void NextSerialNumber();
// The counter in decimal, without grouping or leading zeros.
std::wstring GetSerialNumberText();
