// The node classes as the parser makes them: attributes read by the constructors, alignment codes,
// pixels, the rule's numbers, the font tag's sizes and colours.
#include "LayoutFixture.h"
#include "service/html/Alignment.h"
#include "service/html/HtmlPixelsToUnits.h"
#include "service/html/ParseAlignment.h"

namespace {

using tvtest::DrawCommands;
using tvtest::FillCommand;

TEST(HtmlNodes, ParseAlignment) {
    const struct {
        const wchar_t* value;  // null: no attribute
        int code;
    } cases[] = {{nullptr, 0},      {L"left", 1},    {L"CENTER", 2}, {L"Right", 3}, {L"justify", 4},
                 {L"centre", 0},    {L" left", 0},   {L"", 0},       {L"middle", 0}};
    for (const auto& c : cases) {
        HTMLAttributes attributes{{L"width", L"10"}};
        if (c.value) attributes[L"align"] = c.value;
        EXPECT_EQ(ParseAlignment(attributes), c.code) << (c.value ? ToNarrow(c.value) : "absent");
    }
    EXPECT_EQ(HTMLParagraph({{L"align", L"right"}}, true).GetAlignment(), alignment::kRight);
}

TEST(HtmlNodes, AWordKeepsItsTextWhateverItsLength) {
    // Short words are kept inside the node, longer ones apart: both sides of the border.
    const std::wstring words[] = {L"",
                                  L"a",
                                  L"fifteen-letters",
                                  L"sixteen-letters!",
                                  L"Gr\u00FC\u00DFe",
                                  L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8",
                                  std::wstring(1 << 20, L'w')};
    for (const auto& word : words) EXPECT_EQ(HTMLText(word).GetText(), word) << word.size();
}

TEST(HtmlNodes, PixelsAndTheLenientNumber) {
    EXPECT_EQ(HtmlPixelsToUnits(0), 0);
    EXPECT_EQ(HtmlPixelsToUnits(2), 52);
    EXPECT_EQ(HtmlPixelsToUnits(-3), -78);
    // Whatever a tag says, the units stay where sums of them cannot overflow.
    EXPECT_EQ(HtmlPixelsToUnits(INT32_MAX), 1 << 28);
    EXPECT_EQ(HtmlPixelsToUnits(INT32_MIN), -(1 << 28));

    const struct {
        const wchar_t* text;
        int base;
        std::int32_t value;
    } cases[] = {{L"2", 10, 2},         {L"  -17px", 10, -17}, {L"+5", 10, 5},       {L"px5", 10, 0},
                 {L"", 10, 0},          {L"50%", 10, 50},      {L"99999999999", 10, INT32_MAX},
                 {L"-99999999999", 10, INT32_MIN},             {L"1F;", 16, 31},     {L"0x41", 16, 65},
                 {L"0x", 16, 0},        {L"\t\n12", 10, 12}};
    for (const auto& c : cases) EXPECT_EQ(ReadLeadingNumber(c.text, c.base), c.value) << ToNarrow(c.text);
}

TEST(HtmlNodes, FontTagAttributes) {
    const struct {
        const wchar_t* size;
        const wchar_t* becomes;
    } sizes[] = {{L"-2", L"1"}, {L"-1", L"2"}, {L"+1", L"4"}, {L"+2", L"5"}, {L"+3", L"6"},
                 {L"+4", L"7"}, {L"+0", L"+0"}, {L"-3", L"-3"}, {L"+5", L"+5"}, {L"5", L"5"}};
    for (const auto& c : sizes) {
        EXPECT_EQ(HTMLFont({{L"size", c.size}}, false).GetSize(), c.becomes) << ToNarrow(c.size);
    }
    const HTMLFont plain({}, false);
    EXPECT_EQ(plain.GetSize(), L"");
    EXPECT_EQ(plain.GetFace(), L"");
    EXPECT_EQ(HTMLFont({{L"face", L"Arial, Helvetica"}}, false).GetFace(), L"Arial, Helvetica");
}

struct NodeLayoutTest : LayoutTest {};

TEST_F(NodeLayoutTest, FontTagsTakeTheirColourOrTheCurrentOne) {
    TreeBuilder tree;
    tree.Font({{L"color", L"red"}, {L"size", L"+1"}, {L"face", L"Arial"}}).Words(L"red")
        .Font({{L"size", L"1"}}).Words(L"inherited").EndFont().EndFont().Words(L"black").EndFont();
    const auto pages = Print(tree.Root());
    ASSERT_EQ(pages.size(), 1u);
    const auto texts = Texts(pages[0].commands);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].colour, 0x0000FFu);
    EXPECT_EQ(texts[0].font->face, L"Arial");
    EXPECT_EQ(texts[0].font->height, 400);
    EXPECT_EQ(texts[1].colour, 0x0000FFu) << "no color attribute: the colour of the font around it";
    EXPECT_EQ(texts[1].font->face, L"Times New Roman") << "no face attribute: the default family";
    EXPECT_EQ(texts[1].font->height, 250);
    EXPECT_EQ(texts[2].colour, 0x000000u);
    EXPECT_EQ(texts[2].font->height, 350) << "a closing tag too many leaves the default font";
}

TEST_F(NodeLayoutTest, ParagraphsBreaksAndPageBreaks) {
    TreeBuilder tree;
    tree.Paragraph().Paragraph().Break().Font({{L"size", L"7"}}).Words(L"big").Break().PageBreak().Words(L"next");
    const Rect area{0, 0, kPageWidth, 0};
    const Rect root = tree.Root().Layout(document.get(), &area, kPageHeight, kPageWidth);
    // A blank line (350), none for a paragraph right after a paragraph, a break of the default font
    // (350), a line of size 7 (950 + 95), a break in size 7 (950), then the page breaks: the next
    // line starts at 0.
    EXPECT_EQ(tree.Root().GetChild(0)->GetRect(), (Rect{0, 0, kPageWidth, 350}));
    EXPECT_EQ(tree.Root().GetChild(1)->GetRect(), (Rect{0, 350, kPageWidth, 350}));
    EXPECT_EQ(tree.Root().GetChild(2)->GetRect(), (Rect{0, 350, kPageWidth, 700}));
    EXPECT_EQ(tree.Root().GetChild(3)->GetRect(), (Rect{0, 700, kPageWidth, 700 + 1045}));
    EXPECT_EQ(tree.Root().GetChild(4)->GetRect(), (Rect{0, 1745, kPageWidth, 1745 + 950}));
    EXPECT_EQ(tree.Root().GetChild(6)->GetRect(), (Rect{0, 0, kPageWidth, 1045}));
    EXPECT_EQ(root, (Rect{0, 0, kPageWidth, 1045}));
    EXPECT_EQ(document->GetCurrentPage(), 1u);
}

TEST_F(NodeLayoutTest, RuleSizesAndPlaces) {
    const int y1 = 175;  // half a line of the default font down
    const struct {
        HTMLAttributes attributes;
        int height;  // the node's: a line and the thickness
        DrawCommands drawn;
    } cases[] = {
        // A shaded frame over the whole width, 2 pixels thick; the right and bottom bars grey.
        {{}, 350 + 52,
         {FillCommand{{0, y1, 34, y1 + 52}, 0}, FillCommand{{kPageWidth - 34, y1, kPageWidth, y1 + 52}, 0x808080},
          FillCommand{{0, y1, kPageWidth - 34, y1 + 34}, 0},
          FillCommand{{34, y1 + 52 - 34, kPageWidth, y1 + 52}, 0x808080}}},
        {{{L"noshade", L""}}, 350 + 52, {FillCommand{{0, y1, kPageWidth, y1 + 52}, 0}}},
        {{{L"size", L"1"}}, 350 + 26, {FillCommand{{0, y1, kPageWidth, y1 + 26}, 0}}},
        {{{L"noshade", L""}, {L"width", L"200"}, {L"align", L"RIGHT"}}, 402,
         {FillCommand{{kPageWidth - 5200, y1, kPageWidth, y1 + 52}, 0}}},
        {{{L"noshade", L""}, {L"width", L"50%"}, {L"align", L"centre"}}, 402,
         {FillCommand{{4750, y1, 4750 + 9500, y1 + 52}, 0}}},
        {{{L"noshade", L""}, {L"size", L"0"}}, 350, {FillCommand{{0, y1, kPageWidth, y1}, 0}}},
    };
    for (const auto& c : cases) {
        device = tvtest::FakeDevice::Make();
        TreeBuilder tree;
        tree.Rule(c.attributes);
        const auto pages = Print(tree.Root());
        EXPECT_EQ(tree.Root().GetChild(0)->GetRect(), (Rect{0, 0, kPageWidth, c.height}));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].commands, c.drawn);
    }
}

TEST_F(NodeLayoutTest, ARuleStaysInItsOwnRectangle) {
    // As in a table's second column: x is measured from the rectangle's left, the percentage from
    // its width.
    for (const auto& [align, left] : {std::pair{L"left", 1000}, std::pair{L"center", 2000}, std::pair{L"right", 3000}}) {
        device = tvtest::FakeDevice::Make();
        SetUp();
        HTMLHorizontalRule rule({{L"width", L"50%"}, {L"align", align}, {L"noshade", L"noshade"}});
        LayOut(rule, 1000, 5000, 600);
        document->SetCurrentPage(0);
        rule.Draw(document.get());
        EXPECT_EQ(*device->Recordings().at(0)->commands,
                  (DrawCommands{FillCommand{{left, 600 + 175, left + 2000, 600 + 175 + 52}, 0}}))
            << ToNarrow(align);
    }
}

}  // namespace
