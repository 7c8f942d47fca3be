/*
 * Tests a printer-settings holder whose raw bytes travel as text of two-digit hex values and can
 * also carry CUPS options as a name=value record. The Read helper parses text into a fresh object
 * and returns its bytes. The tests cover the empty state, how loosely hex text is read, copies
 * that do not share bytes, a round trip of options through the hex text, and bytes that lack the
 * record's prefix.
 */
#include "common/PrinterDevMode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fresh object per call, so the result holds only what this text produced.
std::vector<unsigned char> Read(const std::wstring& text) {
    PrinterDevMode settings;
    settings.ReadHex(text);
    return settings.Bytes();
}

}  // namespace

TEST(PrinterDevMode, EmptySettings) {
    PrinterDevMode settings;
    EXPECT_EQ(settings.Get(), nullptr);
    EXPECT_EQ(settings.WriteHex(), L"");
    // Bytes are set first so that the empty read below shows ReadHex replaces the bytes rather
    // than appending to them.
    settings.Bytes() = {1, 2};
    settings.ReadHex(L"");
    EXPECT_EQ(settings.Get(), nullptr);
    EXPECT_TRUE(settings.GetCupsOptions().empty());
}

TEST(PrinterDevMode, HexTextForm) {
    PrinterDevMode settings;
    // Each byte is written as two lowercase hex digits with one space between bytes: 15 becomes
    // "0f" and 171 becomes "ab".
    settings.Bytes() = {0, 15, 16, 255, 171};
    EXPECT_EQ(settings.WriteHex(), L"00 0f 10 ff ab");
    ASSERT_NE(settings.Get(), nullptr);
    EXPECT_EQ(settings.Get()[3], 255);

    using Bytes = std::vector<unsigned char>;
    // By these expectations, "zz" yields 0 and "1g" stops at the g and yields 1, "-1" wraps to
    // 255, and the trailing space in "0f " adds no extra zero byte.
    const std::vector<std::pair<std::wstring, Bytes>> cases = {
        {L"00 0f 10 ff ab", {0, 15, 16, 255, 171}},
        {L"00;0f:10;FF,ab", {0, 15, 16, 255, 171}},  // separators are never examined
        {L"0f f", {15, 15}},                          // a final single digit
        {L"zz 1g", {0, 1}},                           // reading stops at the first non-digit
        {L" f -1 +2", {15, 255, 2}},                  // white space and a sign are accepted
        {L"0f ", {15}},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Read(text), bytes);
}

TEST(PrinterDevMode, CopiesAreIndependent) {
    PrinterDevMode original;
    original.ReadHex(L"01 02");
    // Both the copy and the assigned object own their bytes, so writing 9 into the copy and
    // re-reading the assigned one leave the original at "01 02".
    PrinterDevMode copy = original;
    copy.Bytes()[0] = 9;
    PrinterDevMode assigned;
    assigned = original;
    assigned.ReadHex(L"ff");
    EXPECT_EQ(original.WriteHex(), L"01 02");
}

TEST(PrinterDevMode, CupsOptionsRoundTripThroughTheTextForm) {
    const std::vector<PrinterDevMode::Option> options = {
        {"media", "iso_a4_210x297mm"},
        {"sides", "two-sided-long-edge"},
        {"print-color-mode", "monochrome"},
        {"orientation-requested", "4"},
        {"media-source", "Tray 2 \"upper\""},
        {"copies", "2"},
    };
    // The record starts with "TVCUPS1:" followed by the name=value pairs, separated by spaces, in
    // the order given.
    const PrinterDevMode built = PrinterDevMode::FromCupsOptions(options);
    const std::string record(built.Bytes().begin(), built.Bytes().end());
    EXPECT_EQ(record.rfind("TVCUPS1:media=iso_a4_210x297mm sides=two-sided-long-edge", 0), 0u) << record;

    PrinterDevMode stored;
    // The text form must give back every byte, including the quoted media-source value with its
    // spaces, which GetCupsOption must still return whole.
    stored.ReadHex(built.WriteHex());
    EXPECT_EQ(stored.Bytes(), built.Bytes());
    const auto read = stored.GetCupsOptions();
    EXPECT_EQ(read.size(), options.size());
    for (const auto& [name, value] : options) EXPECT_EQ(stored.GetCupsOption(name), value) << name;
    // A name that is not in the record reads as an empty string.
    EXPECT_EQ(stored.GetCupsOption("page-ranges"), "");
    // No options produce no bytes at all, which EmptySettings shows leaves Get returning null.
    EXPECT_TRUE(PrinterDevMode::FromCupsOptions({}).Bytes().empty());
}

TEST(PrinterDevMode, BytesWithoutTheMagicMeanPrinterDefaults) {
    PrinterDevMode old;
    // The start of a device record from an older install: a UTF-16 device name.
    old.ReadHex(L"48 00 50 00 20 00 4c 00 61 00 73 00 65 00 72 00 00 00 01 04");
    // Bytes without the record's prefix yield no options instead of failing.
    EXPECT_TRUE(old.GetCupsOptions().empty());
    EXPECT_EQ(old.GetCupsOption("media"), "");
}
