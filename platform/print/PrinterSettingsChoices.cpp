/*
 * Asks CUPS, through a found destination, what five options support and default to, and what copy
 * counts it allows. For each option, OptionChoices turns the supported attribute's values into
 * text, drops empty and repeated values, and labels each one with the server's localized wording.
 * It falls back to MediaWording or Wording when the server gives none or echoes the value.
 * GetPrinterSettingsChoices then normalizes the copies so that 1 <= min <= default <= max.
 */
#include "platform/print/PrinterSettingsChoices.h"

#include "platform/print/CupsDestination.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string_view>

namespace platform::print {
namespace {

// The order here is the order of PrinterSettingsChoices::options.
constexpr std::array<const char*, 5> kListedOptions = {"media", "sides", "print-color-mode", "orientation-requested",
                                                      "media-source"};

// The value at `index` of an attribute as option text: keywords as they are, enums as numbers.
std::string ValueText(ipp_attribute_t* attribute, int index) {
    // Attributes of other value tags give an empty string, which OptionChoices skips.
    switch (ippGetValueTag(attribute)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM: return std::to_string(ippGetInteger(attribute, index));
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_TEXT:
    case IPP_TAG_TEXTLANG: {
        const char* text = ippGetString(attribute, index, nullptr);
        return text ? text : "";
    }
    default: return {};
    }
}

// "iso_a5_148x210mm" as "A5 (148 x 210 mm)", "na_letter_8.5x11in" as "Letter (8.5 x 11 in)": the
// parts of a self-describing media name.
std::string MediaWording(const std::string& value) {
    // Trace: "iso_a5_148x210mm" has underscores at 3 and 6, so the name is "a5" and the size is
    // "148x210mm". The x is at 3 and the unit starts at 7, which gives "A5 (148 x 210 mm)". A
    // value without two distinct underscores is returned unchanged.
    const auto first = value.find('_');
    const auto last = value.rfind('_');
    if (first == std::string::npos || last == first) return value;
    std::string name = value.substr(first + 1, last - first - 1);
    const std::string prefix = value.substr(0, first);
    // Names of iso and jis media, and names of three letters or fewer, are upper-cased whole (a5
    // to A5). Other names get only a capital first letter (letter to Letter).
    if (prefix == "iso" || prefix == "jis" || name.size() <= 3) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    std::string size = value.substr(last + 1);
    const auto x = size.find('x');
    const auto unit = size.find_first_not_of("0123456789.", x == std::string::npos ? 0 : x + 1);
    // A size without an x, or without a trailing unit, shows the name alone.
    if (x == std::string::npos || unit == std::string::npos) return name;
    return name + " (" + size.substr(0, x) + " x " + size.substr(x + 1, unit - x - 1) + " " + size.substr(unit) + ")";
}

// Our wording of a value, for servers that have none of their own.
std::string Wording(std::string_view name, const std::string& value) {
    static const std::map<std::string, std::string, std::less<>> kWords = {
        {"one-sided", "One-sided"},
        {"two-sided-long-edge", "Two-sided, long edge"},
        {"two-sided-short-edge", "Two-sided, short edge"},
        {"monochrome", "Black and white"},
        {"color", "Colour"},
        {"auto", "Automatic"},
        {"auto-monochrome", "Automatic black and white"},
        {"bi-level", "Black and white, no greys"},
    };
    if (name == "media") return MediaWording(value);
    // These are the IPP enum values of orientation-requested, which ValueText gave as numbers. Any
    // other number stays as it is.
    if (name == "orientation-requested") {
        if (value == "3") return "Portrait";
        if (value == "4") return "Landscape";
        if (value == "5") return "Reverse landscape";
        if (value == "6") return "Reverse portrait";
        return value;
    }
    if (const auto found = kWords.find(value); found != kWords.end()) return found->second;
    // "tray-2" as "Tray 2".
    std::string text = value;
    std::replace(text.begin(), text.end(), '-', ' ');
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The server's wording for a value, or ours when it has none.
std::string Label(const CupsDestination& destination, const char* name, const std::string& value) {
    const char* label = nullptr;
    cups_size_t size{};
    // A media label comes from looking the name up as a size first, because localizing media takes
    // a size, not a name. A name that the destination does not know leaves label null.
    if (std::string_view(name) == "media") {
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(), value.c_str(),
                                   CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            label = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(),
                                          CUPS_MEDIA_FLAGS_DEFAULT, &size);
        }
    } else {
        label = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(), name, value.c_str());
    }
    // A missing, empty or unchanged label means the server has no wording, so ours is used.
    if (!label || !*label || value == label) return Wording(name, value);
    return label;
}

PrinterOptionChoices OptionChoices(const CupsDestination& destination, const char* name) {
    PrinterOptionChoices choices{name, {}, {}};
    if (ipp_attribute_t* supported =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(), name)) {
        for (int i = 0; i < ippGetCount(supported); ++i) {
            std::string value = ValueText(supported, i);
            // Skips values that ValueText could not render and values already listed, so each
            // value appears once, in the order the server first gave it.
            if (value.empty()) continue;
            if (std::any_of(choices.supported.begin(), choices.supported.end(),
                            [&](const PrinterChoice& choice) { return choice.value == value; })) {
                continue;
            }
            std::string text = Label(destination, name, value);
            choices.supported.push_back({std::move(value), std::move(text)});
        }
    }
    if (ipp_attribute_t* fallback =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(), name)) {
        // Only the first default value is kept.
        if (ippGetCount(fallback) > 0) choices.defaultValue = ValueText(fallback, 0);
    }
    return choices;
}

}  // namespace

Result<PrinterSettingsChoices> GetPrinterSettingsChoices(const std::string& printer) {
    auto destination = CupsDestination::Find(printer);
    if (!destination) return destination.GetError();
    PrinterSettingsChoices choices;
    for (const char* name : kListedOptions) choices.options.push_back(OptionChoices(**destination, name));

    const CupsDestination& dest = **destination;
    if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.Dest(), dest.Info(), "copies")) {
        // A range gives both bounds. A plain integer gives only the maximum and leaves the minimum
        // at 1.
        if (ippGetValueTag(copies) == IPP_TAG_RANGE) {
            int upper = 1;
            choices.copiesMin = ippGetRange(copies, 0, &upper);
            choices.copiesMax = upper;
        } else if (ippGetValueTag(copies) == IPP_TAG_INTEGER) {
            choices.copiesMax = ippGetInteger(copies, 0);
        }
    }
    if (ipp_attribute_t* copies = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.Dest(), dest.Info(), "copies")) {
        choices.copiesDefault = ippGetInteger(copies, 0);
    }
    // For example, a server reporting 0 to 0 copies and a default of 5 ends as 1, 1 and 1. One
    // reporting nothing keeps 1, 1, 1.
    choices.copiesMin = std::max(choices.copiesMin, 1);
    choices.copiesMax = std::max(choices.copiesMax, choices.copiesMin);
    choices.copiesDefault = std::clamp(choices.copiesDefault, choices.copiesMin, choices.copiesMax);
    return choices;
}

}  // namespace platform::print
