#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The stored settings of a print action's printer. The bytes travel unchanged through the
// configuration as hexadecimal text ("00 0f 10 ff") and through pagespool's settings file.
// On this platform the bytes are a settings record of our own: kMagic followed by a CUPS option
// string (name=value pairs separated by spaces, values quoted when needed), e.g.
//   media=iso_a4_210x297mm sides=two-sided-long-edge print-color-mode=monochrome
//   orientation-requested=4 media-source=tray-2 copies=2
// Empty bytes, or bytes without the magic (a device record from an older install), mean the
// printer's own defaults.
class PrinterDevMode {
public:
    using Option = std::pair<std::string, std::string>;  // CUPS option name and value
    static constexpr std::string_view kMagic = "TVCUPS1:";

    PrinterDevMode() = default;
    PrinterDevMode(const PrinterDevMode&) = default;
    PrinterDevMode& operator=(const PrinterDevMode&) = default;
    ~PrinterDevMode() = default;

    // The first byte, or null when no settings are stored.
    const unsigned char* Get() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char>& Bytes() { return bytes_; }

    // Every byte as two lower-case hexadecimal digits, one space between bytes.
    std::wstring WriteHex() const;
    // Never fails: each pair of characters at 0, 3, 6, ... is read as a base-16 number (white
    // space and a sign accepted, nothing read gives 0) and its low 8 bits become a byte; the
    // separators are not examined.
    void ReadHex(std::wstring_view text);

    // Settings made of CUPS options; no options gives empty settings (the printer's defaults).
    static PrinterDevMode FromCupsOptions(const std::vector<Option>& options);
    // The CUPS options of the settings record, sorted by name as CUPS keeps them (a name given
    // twice keeps its last value); none for empty settings or bytes without the magic.
    std::vector<Option> GetCupsOptions() const;
    // The value of one option, or empty when it is not set.
    std::string GetCupsOption(std::string_view name) const;

private:
    std::vector<unsigned char> bytes_;
};
