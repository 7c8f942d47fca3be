/*
 * Converts between option lists and the option-string form that cupsParseOptions reads.
 * FormatPrintOptions quotes only the values that need it, and ParsePrintOptions hands the text to
 * CUPS and copies its result out.
 */
#include "platform/print/PrintOptions.h"

#include <cups/cups.h>

#include <memory>

namespace platform::print {
namespace {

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

std::string FormatPrintOptions(const std::vector<PrintOption>& options) {
    std::string text;
    for (std::size_t n = 0; n < options.size(); ++n) {
        const auto& [name, value] = options[n];
        if (n != 0) text += ' ';
        text += name;
        text += '=';
        // For example, {media, A4} and {job-name, a "b"} give: media=A4 job-name="a \"b\"".
        if (!NeedsQuotes(value)) {
            text += value;
            continue;
        }
        text += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::vector<PrintOption> ParsePrintOptions(std::string_view text) {
    // CUPS reads a C string, so the text is cut at its first zero character. The owner frees the
    // parsed array even if copying it out throws.
    const std::string terminated(text.substr(0, text.find('\0')));
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(terminated.c_str(), 0, &parsed);
    const std::unique_ptr<cups_option_t, OptionsDeleter> owner(parsed, OptionsDeleter{count});
    std::vector<PrintOption> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result.emplace_back(parsed[i].name, parsed[i].value);
    return result;
}

}  // namespace platform::print
