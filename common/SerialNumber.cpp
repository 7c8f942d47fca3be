/*
 * Keeps the message serial counter as one numeric value in the key store, reading 0 when it is
 * missing; writing and incrementing are left to the key store's calls.
 */
#include "common/SerialNumber.h"

#include "platform/keystore/KeyStore.h"

namespace {
constexpr const wchar_t* kKey = L"Software\\Kestrane\\Tavrel 2";
constexpr const wchar_t* kValue = L"SerialNumber";
}  // namespace

std::uint32_t GetSerialNumber() { return platform::keystore::ReadNumber(kKey, kValue).value_or(0); }

void SetSerialNumber(std::uint32_t value) { platform::keystore::WriteNumber(kKey, kValue, value); }

void NextSerialNumber() { platform::keystore::IncrementNumber(kKey, kValue); }

std::wstring GetSerialNumberText() { return std::to_wstring(GetSerialNumber()); }
