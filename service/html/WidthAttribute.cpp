/*
 * Reads the two forms of a width attribute: a percentage, and HTML pixels converted to page units.
 */
#include "service/html/WidthAttribute.h"

#include "base/Strings.h"
#include "service/html/HtmlPixelsToUnits.h"

std::optional<std::int32_t> ReadPercentage(std::wstring_view text) {
    const auto percent = text.find(L'%');
    if (percent == std::wstring_view::npos) return std::nullopt;
    return ReadLeadingNumber(text.substr(0, percent));
}

// Unreadable text is converted as 0 pixels.
int ReadPixelWidth(std::wstring_view text) { return HtmlPixelsToUnits(ReadWholeNumber(text).value_or(0)); }
