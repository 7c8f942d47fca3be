#include "common/PrinterDevMode.h"

#include <cups/cups.h>

#include <cwctype>
#include <memory>

namespace {

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// A base-16 number from at most two characters, read the way the stream extraction reads it.
unsigned char ReadPair(std::wstring_view pair) {
    std::size_t i = 0;
    while (i < pair.size() && std::iswspace(static_cast<wint_t>(pair[i]))) ++i;
    bool negative = false;
    if (i < pair.size() && (pair[i] == L'+' || pair[i] == L'-')) negative = pair[i++] == L'-';
    int value = 0;
    for (; i < pair.size() && HexValue(pair[i]) >= 0; ++i) value = value * 16 + HexValue(pair[i]);
    return static_cast<unsigned char>((negative ? -value : value) & 0xff);
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) return true;
    for (const char c : value) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '\\' || c == '{' ||
            c == '}' || c == ',') {
            return true;
        }
    }
    return false;
}

struct OptionsDeleter {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

}  // namespace

std::wstring PrinterDevMode::WriteHex() const {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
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
    for (std::size_t i = 0; i < text.size(); i += 3) bytes_.push_back(ReadPair(text.substr(i, 2)));
}

PrinterDevMode PrinterDevMode::FromCupsOptions(const std::vector<Option>& options) {
    PrinterDevMode settings;
    if (options.empty()) return settings;
    std::string record(kMagic);
    for (std::size_t n = 0; n < options.size(); ++n) {
        const auto& [name, value] = options[n];
        if (n != 0) record += ' ';
        record += name;
        record += '=';
        if (!NeedsQuotes(value)) {
            record += value;
            continue;
        }
        record += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\') record += '\\';
            record += c;
        }
        record += '"';
    }
    settings.bytes_.assign(record.begin(), record.end());
    return settings;
}

std::vector<PrinterDevMode::Option> PrinterDevMode::GetCupsOptions() const {
    std::vector<Option> result;
    const std::string_view bytes(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    if (bytes.substr(0, kMagic.size()) != kMagic) return result;
    std::string text(bytes.substr(kMagic.size()));
    text = text.substr(0, text.find('\0'));
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(text.c_str(), 0, &parsed);
    const std::unique_ptr<cups_option_t, OptionsDeleter> owner(parsed, OptionsDeleter{count});
    for (int i = 0; i < count; ++i) result.emplace_back(parsed[i].name, parsed[i].value);
    return result;
}

std::string PrinterDevMode::GetCupsOption(std::string_view name) const {
    for (const auto& [optionName, value] : GetCupsOptions()) {
        if (optionName == name) return value;
    }
    return {};
}
