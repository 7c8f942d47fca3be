#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Reads a whole text as a signed 32-bit decimal number: an optional sign and digits, nothing else.
// Nothing when the text is anything else, empty included, or out of range.
std::optional<std::int32_t> ParseInt32(std::wstring_view text);
