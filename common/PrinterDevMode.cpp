/*
 * Holds printer settings as raw bytes. They are written and read as spaced hexadecimal text, and
 * built from or parsed into CUPS options behind the kMagic prefix.
 */
#include "common/PrinterDevMode.h"

#include "base/Strings.h"
#include "platform/print/PrintOptions.h"

#include <cwctype>

namespace {

// A base-16 number from at most two characters, read the way the stream extraction reads it.
unsigned char ReadPair(std::wstring_view pair) {
    std::size_t i = 0;
    while (i < pair.size() && std::iswspace(static_cast<wint_t>(pair[i]))) ++i;
    bool negative = false;
    if (i < pair.size() && (pair[i] == L'+' || pair[i] == L'-')) negative = pair[i++] == L'-';
    int value = 0;
    // pair holds at most two characters, so at most two digits are read. Reading stops at the
    // first non-digit.
    for (; i < pair.size(); ++i) {
        const auto digit = ReadHexDigit(pair[i]);
        if (!digit) break;
        value = value * 16 + static_cast<int>(*digit);
    }
    // A sign is applied before the byte is cut to 8 bits. Example: "-1" gives 0xff.
    return static_cast<unsigned char>((negative ? -value : value) & 0xff);
}

}  // namespace

std::wstring PrinterDevMode::WriteHex() const {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    // n bytes take 2n digits and n-1 spaces.
    text.reserve(bytes_.empty() ? 0 : bytes_.size() * 3 - 1);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i != 0) text += L' ';
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 0x0f];
    }
    return text;
}

void PrinterDevMode::ReadHex(std::wstring_view text) {
    bytes_.clear();
    bytes_.reserve(text.size() / 3 + 1);
    // Reads in steps of 3: two digits and one separator. A single character at the end is read on
    // its own. Example: "0f 1" gives 0x0f, 0x01.
    for (std::size_t i = 0; i < text.size(); i += 3) bytes_.push_back(ReadPair(text.substr(i, 2)));
}

PrinterDevMode PrinterDevMode::FromCupsOptions(const std::vector<Option>& options) {
    PrinterDevMode settings;
    // No options leaves the bytes empty, so Get() returns null.
    if (options.empty()) return settings;
    const std::string record = std::string(kMagic) + platform::print::FormatPrintOptions(options);
    settings.bytes_.assign(record.begin(), record.end());
    return settings;
}

std::vector<PrinterDevMode::Option> PrinterDevMode::GetCupsOptions() const {
    const std::string_view bytes(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    // Bytes without the prefix, including empty bytes, yield no options.
    if (bytes.substr(0, kMagic.size()) != kMagic) return {};
    return platform::print::ParsePrintOptions(bytes.substr(kMagic.size()));
}

std::string PrinterDevMode::GetCupsOption(std::string_view name) const {
    for (const auto& [optionName, value] : GetCupsOptions()) {
        // Returns the first match from the parsed list.
        if (optionName == name) return value;
    }
    return {};
}
