#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The number before the first "%" of a width attribute, read leniently (leading digits, so "50.5%"
// is 50); nothing when the text has no "%".
std::optional<std::int32_t> ReadPercentage(std::wstring_view text);
// A width in HTML pixels (a whole number and nothing else) in page units; 0 when unreadable.
int ReadPixelWidth(std::wstring_view text);
