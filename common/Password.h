#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Protected password text: the password's UTF-16LE code units and a zero unit, sealed with this
// machine's key, as upper-case hexadecimal. Any program on this machine can make it clear again;
// on another machine it reads as empty. Two calls for one password give two different texts.
// Throws the system-error Exception when the machine key can be neither read nor made.
std::wstring ProtectPassword(const std::wstring& text);
// An empty text when the text cannot be made clear; never throws.
std::wstring UnprotectPassword(const std::wstring& text);

// Upper-case hexadecimal, two digits per byte, high digit first.
std::wstring BytesToHex(const std::uint8_t* bytes, std::size_t count);
// The bytes of such a text. A text of odd length or with a character that is not a hexadecimal
// digit gives no bytes.
std::vector<std::uint8_t> HexToBytes(std::wstring_view text);

// The password of the older scrambled form (element "password" of older configuration files):
// each code unit exclusive-or the fixed constant below. Only read, never written.
inline constexpr std::uint8_t kLegacyPasswordConstant = 0x5A;
std::wstring DecodeLegacyPassword(const std::wstring& text);
