// Fonts: the HTML size table, the choice of a family from a face list, the process-wide style
// switches and the font list read from a device.
#include "base/Exception.h"
#include "service/print/Document.h"
#include "service/print/Font.h"
#include "service/print/FontList.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

namespace {

const FontList kInstalled({L"Arial", L"Courier New", L"DejaVu Sans", L"Liberation Serif", L"Times New Roman",
                           L"Verdana"});

// Every test starts and ends with the switches off: they outlive a test otherwise.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { Font::ResetSwitches(); }
    void TearDown() override { Font::ResetSwitches(); }
};

TEST_F(FontTest, SizeTextGivesTheCellHeight) {
    const struct {
        const wchar_t* size;
        std::int32_t height;
    } cases[] = {
        {L"1", 250}, {L"2", 300}, {L"3", 350}, {L"4", 400}, {L"5", 500}, {L"6", 650}, {L"7", 950},
        {L"0", 423}, {L"8", 423}, {L"-1", 423}, {L"+0", 423}, {L"99999999999", 350},  // beyond int: unreadable
        {L"+4", 400},                                                                   // a sign is part of the number
        {L"big", 350}, {L"", 350}, {L" 4", 350}, {L"4 ", 350}, {L"4px", 350},           // not whole numbers: size 3
    };
    for (const auto& c : cases) {
        const Font font(kInstalled, L"Arial", Colour(L"red"), c.size);
        EXPECT_EQ(font.GetHandle()->height, c.height) << "size \"" << ToNarrow(c.size) << "\"";
        EXPECT_EQ(font.GetHandle()->weight, 400);
    }
}

TEST_F(FontTest, FaceListChoosesTheFirstGenericOrInstalledFamily) {
    const struct {
        const wchar_t* faces;
        const wchar_t* family;
    } cases[] = {
        {L"Tahoma, sans-serif", L"Arial"},           // not installed, then a generic word
        {L"Verdana, sans-serif", L"Verdana"},        // the installed family comes first
        {L"VERDANA", L"Verdana"},                    // matched in any case, named as installed
        {L" , ,courier", L"Courier New"},            // empty items are dropped
        {L"Serif", L"Times New Roman"},
        {L"Tahoma, Geneva", L"Times New Roman"},     // nothing installed
        {L"monospace", L"Times New Roman"},          // only three generic words are known
        {L"", L"Times New Roman"},
        {L"dejavu sans", L"DejaVu Sans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapFontFamily(kInstalled, c.faces), c.family) << ToNarrow(c.faces);
        EXPECT_EQ(Font(kInstalled, c.faces, Colour(), L"3").GetHandle()->face, c.family) << ToNarrow(c.faces);
    }
}

TEST_F(FontTest, FaceKeepsAtMost31Utf16Units) {
    const std::wstring longName = L"A Very Long Installed Family Name Indeed";  // 40 characters
    const std::wstring astral = std::wstring(30, L'x') + L"\U0001F600";         // 30 + a surrogate pair
    const FontList list({longName, astral});
    EXPECT_EQ(Font(list, longName, Colour(), L"3").GetFace(), longName.substr(0, 31));
    // The pair would be the 31st and 32nd unit: it is left out, not split.
    EXPECT_EQ(Font(list, astral, Colour(), L"3").GetFace(), std::wstring(30, L'x'));
}

TEST_F(FontTest, SwitchesAreSharedByEveryFontCreatedAfterThem) {
    Font first(kInstalled, L"Arial", Colour(), L"3");
    Font second(kInstalled, L"Arial", Colour(), L"3");
    const FontHandle before = second.GetHandle();

    first.SetBold(true);
    EXPECT_EQ(first.GetHandle()->weight, 700);
    EXPECT_EQ(second.GetHandle()->weight, 400) << "another font keeps its handle until it is re-created";
    second.Create();
    EXPECT_EQ(second.GetHandle()->weight, 700);
    EXPECT_EQ(before->weight, 400) << "a handle is a snapshot: re-creating makes a new one";
    EXPECT_EQ(Font(kInstalled, L"Arial", Colour(), L"3").GetHandle()->weight, 700);

    first.SetBold(false);
    first.SetItalic(true);
    first.SetUnderline(true);
    const auto& font = *first.GetHandle();
    EXPECT_EQ(font.weight, 400);
    EXPECT_TRUE(font.italic);
    EXPECT_TRUE(font.underline);
}

TEST_F(FontTest, EveryDocumentStartsWithTheSwitchesOff) {
    const auto device = tvtest::FakeDevice::Make();
    {
        Document document(L"fake", Margins{}, nullptr, device->Opener());
        document.SetBold(true);  // an unclosed b in one message
        document.SetItalic(true);
    }
    Document next(L"fake", Margins{}, nullptr, device->Opener());
    const auto& font = *next.GetCurrentFont()->GetHandle();
    EXPECT_EQ(font.weight, 400);
    EXPECT_FALSE(font.italic);
    EXPECT_EQ(font, (platform::graphics::LogicalFont{L"Times New Roman", 350}));
}

TEST_F(FontTest, FontListComesFromTheDevice) {
    const auto device = tvtest::FakeDevice::Make();
    device->families = {L"Zapf", L"Arial"};
    FontList list;
    list.Fill(device.get());
    EXPECT_EQ(list.GetNames(), device->families) << "in the device's order";

    device->families.clear();
    FontList empty;
    try {
        empty.Fill(device.get());
        FAIL() << "no family must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kNoFontFamilies);
        EXPECT_NE(e.GetMessage().find(L"(16 fonts)"), std::wstring::npos) << ToNarrow(e.GetMessage());
    }
    EXPECT_THROW(empty.Fill(nullptr), Exception);
}

}  // namespace
