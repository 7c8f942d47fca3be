// Lines of a run: greedy breaking, words wider than the line, the four alignments, the last line's
// baseline and gaps, and the words' own measures, with the round numbers of fixed items.
#include "LayoutFixture.h"
#include "service/html/Alignment.h"
#include "service/html/HTMLParser.h"

#include <algorithm>

namespace {

struct LineLayoutTest : LayoutTest {
    // A run of fixed items (width, space); all 100 high.
    std::vector<std::shared_ptr<FixedItem>> items;
    std::shared_ptr<HTMLInlineContainer> Run(int code, std::initializer_list<std::pair<int, int>> sizes) {
        auto run = std::make_shared<HTMLInlineContainer>(code);
        items.clear();
        for (const auto& [width, space] : sizes) {
            items.push_back(std::make_shared<FixedItem>(width, space));
            run->AddItem(items.back());
        }
        return run;
    }
    // Left and top of each item.
    std::vector<std::pair<int, int>> Places() const {
        std::vector<std::pair<int, int>> places;
        for (const auto& item : items) places.emplace_back(item->GetRect().left, item->GetRect().top);
        return places;
    }
    using Places_ = std::vector<std::pair<int, int>>;
};

TEST_F(LineLayoutTest, GreedyBreaking) {
    // 50 + 5 + 45 fills 100 exactly; the space after 45 does not count until a word follows.
    auto run = Run(alignment::kNone, {{50, 5}, {45, 5}, {1, 0}});
    EXPECT_EQ(LayOut(*run, 0, 100, 30), (Rect{0, 30, 100, 230}));
    EXPECT_EQ(Places(), (Places_{{0, 30}, {55, 30}, {0, 130}}));
    EXPECT_EQ(items[0]->GetRect(), (Rect{0, 30, 100, 130})) << "an item reaches to the run's right edge";

    // A word wider than the run gets a line of its own; with centre or right alignment it starts
    // left of the run.
    for (const auto& [code, wideLeft] : {std::pair{alignment::kLeft, 0}, std::pair{alignment::kCentre, -27},
                                         std::pair{alignment::kRight, -55}}) {
        run = Run(code, {{30, 5}, {150, 5}, {30, 5}});
        LayOut(*run, 0, 100);
        EXPECT_EQ(Places()[1], (std::pair{wideLeft, 100})) << "alignment " << code;
        EXPECT_EQ(Places()[2].second, 200);
    }

    // An empty run takes no height.
    HTMLInlineContainer empty;
    EXPECT_EQ(LayOut(empty, 10, 100, 40), (Rect{10, 40, 100, 40}));
}

TEST_F(LineLayoutTest, AlignmentOfFullAndLastLines) {
    const struct {
        const char* name;
        int code;
        std::initializer_list<std::pair<int, int>> sizes;
        Places_ places;
    } cases[] = {
        // Full line: lw 270 with every space, gap 15. Last line: one item, no gap.
        {"justify", alignment::kJustify, {{80, 10}, {80, 10}, {80, 10}, {80, 10}}, {{0, 0}, {105, 0}, {210, 0}, {0, 100}}},
        // A last line whose gap (25) passes twice the space (20) is set flush left ...
        {"justify, gap 25 dropped", alignment::kJustify, {{100, 10}, {155, 10}}, {{0, 0}, {110, 0}}},
        // ... one whose gap (15) stays within it is spread.
        {"justify, gap 15 kept", alignment::kJustify, {{100, 10}, {165, 10}}, {{0, 0}, {125, 0}}},
        // Centring counts the trailing space: (100 - 60) / 2.
        {"centre", alignment::kCentre, {{50, 10}}, {{20, 0}}},
        {"right", alignment::kRight, {{50, 10}, {20, 5}}, {{15, 0}, {75, 0}}},
        {"unknown code is left", 7, {{50, 10}}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        auto run = Run(c.code, c.sizes);
        LayOut(*run, 0, c.code == alignment::kCentre || c.code == alignment::kRight || c.code == 7 ? 100 : 300);
        EXPECT_EQ(Places(), c.places) << c.name;
    }
}

TEST_F(LineLayoutTest, ASwitchBeforeABreakStaysOnItsLine) {
    auto run = std::make_shared<HTMLInlineContainer>();
    auto first = std::make_shared<FixedItem>(60, 5);
    auto bold = std::make_shared<HTMLBold>(false);
    auto second = std::make_shared<FixedItem>(60, 5);
    run->AddItem(first);
    run->AddItem(bold);
    run->AddItem(second);
    LayOut(*run, 0, 100);
    EXPECT_EQ(bold->GetRect(), (Rect{65, 0, 100, 100}));
    EXPECT_EQ(second->GetRect(), (Rect{0, 100, 100, 200}));
    EXPECT_EQ(first->laidOutWeights, std::vector<int>{400});
    EXPECT_EQ(second->laidOutWeights, std::vector<int>{700}) << "the switch applied itself while laid out";
}

TEST_F(LineLayoutTest, OnlyTheLastLineSharesABaseline) {
    // Size 7: cell 950, ascent 760, line 1045, 475 a character. Size 3: 350, 280, 385, 175.
    TreeBuilder tree;
    tree.Font({{L"size", L"7"}}).Words(L"BB").EndFont().Words(L"s wwww").Font({{L"size", L"7"}}).Words(L"U").EndFont();
    HTMLInlineContainer& run = tree.Run();
    EXPECT_EQ(LayOut(run, 0, 2000), (Rect{0, 0, 2000, 1045 + 1045}));
    const auto& items = run.GetItems();
    EXPECT_EQ(items[1]->GetRect().top, 0) << "big word, full line";
    EXPECT_EQ(items[3]->GetRect().top, 0) << "small word, full line: not moved down";
    EXPECT_EQ(items[3]->GetRect().left, 950 + 475);
    EXPECT_EQ(items[4]->GetRect().top, 1045 + 760 - 280) << "small word, last line: on the big word's baseline";
    EXPECT_EQ(items[6]->GetRect().top, 1045);
    EXPECT_EQ(items[5]->GetRect().top, 1045) << "a switch keeps the line's top";
}

TEST_F(LineLayoutTest, AnImageSetsTheLineHeight) {
    TreeBuilder tree;
    auto image = std::make_shared<FixedItem>(500, 0, 2000, 0);
    tree.Words(L"a").Item(image).Words(L"b");
    HTMLInlineContainer& run = tree.Run();
    EXPECT_EQ(LayOut(run, 0, 5000), (Rect{0, 0, 5000, 2000}));
    EXPECT_EQ(run.GetItems()[0]->GetRect(), (Rect{0, 0, 5000, 2000})) << "words are not moved for the image";
    EXPECT_EQ(run.GetItems()[2]->GetRect(), (Rect{175 + 175 + 500, 0, 5000, 2000}));
}

TEST_F(LineLayoutTest, WordsMeasureThemselvesInTheirFont) {
    auto word = std::make_shared<HTMLText>(L"abcd");
    const Rect area{0, 0, 1000, 0};
    word->Layout(document.get(), &area, kPageHeight, kPageWidth);
    EXPECT_EQ(word->GetWidth(nullptr), 700);
    EXPECT_EQ(word->GetSpaceWidth(nullptr), 175);
    EXPECT_EQ(word->GetHeight(nullptr), 385) << "cell height and external leading";
    EXPECT_EQ(word->GetAscent(nullptr), 280);

    TreeBuilder tree;
    tree.Words(L"ab").Font({{L"size", L"7"}}).Words(L"abc").EndFont();
    HTMLInlineContainer& run = tree.Run();
    Font::ResetSwitches();
    // The widest word, in its own font, with the space of its last layout (none yet).
    EXPECT_EQ(run.GetMinWidth(document.get()), 1425);
    // The whole run on one line: every space but the last item's (the closing tag's).
    EXPECT_EQ(run.GetMaxWidth(document.get(), kPageHeight), 350 + 175 + 1425 + 475);
    EXPECT_EQ(run.GetMinWidth(document.get()), 1425 + 475);
    EXPECT_EQ(document->GetCurrentFont()->GetSize(), L"3") << "every font tag measured was closed again";
}

// Words written with no white space between them ("bb<b>cc</b>dd") keep no space between them and
// break only in front of the first of them, unless together they are wider than the line.
TEST_F(LineLayoutTest, JoinedWordsBreakOnlyWhereTheSourceHasWhiteSpace) {
    HTMLParser parser;
    auto& run = dynamic_cast<HTMLInlineContainer&>(*parser.Parse(L"aa bb<b>cc</b>dd ee")->GetChild(0));
    const auto& items = run.GetItems();
    ASSERT_EQ(items.size(), 7u);
    // 350 a word. aa + space and bb fit in 1000, cc does not: bb goes down with it; with dd the
    // joined words would pass the right edge (1050), so they break there and ee follows dd.
    EXPECT_EQ(LayOut(run, 0, 1000), (Rect{0, 0, 1000, 3 * 385}));
    const std::pair<int, int> expected[] = {{0, 0}, {0, 385}, {350, 385}, {350, 385}, {700, 385}, {0, 770}, {525, 770}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ((std::pair{items[i]->GetRect().left, items[i]->GetRect().top}), expected[i]) << "item " << i;
    }
    // The narrowest a table could make it: the joined run and the space after it.
    EXPECT_EQ(run.GetMinWidth(document.get()), 3 * 350 + 175);
    Font::ResetSwitches();
    // Room for all: one line, spaces only where the source has them.
    EXPECT_EQ(LayOut(run, 0, 5000), (Rect{0, 0, 5000, 385}));
    EXPECT_EQ(items[1]->GetRect().left, 525);
    EXPECT_EQ(items[6]->GetRect().left, 525 + 1050 + 175);
}

// A justified full line spreads what is left only over the gaps the source has: "aa bbccdd ee" in
// 2500 leaves 225 for two gaps (after aa and after dd), none between bb, cc and dd.
TEST_F(LineLayoutTest, JustifyAddsNoGapBetweenJoinedWords) {
    HTMLParser parser;
    auto& run = dynamic_cast<HTMLInlineContainer&>(
        *parser.Parse(L"<p align=justify>aa bb<b>cc</b>dd ee ff")->GetChild(1));
    const auto& items = run.GetItems();
    ASSERT_EQ(items.size(), 8u);
    LayOut(run, 0, 2500);
    const int left[] = {0, 637, 987, 987, 1337, 1337, 1974, 0};
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->GetRect().left, left[i]) << "item " << i;
}

// A word wider than its line breaks and is never clipped: at the spaces it holds where one fits (a
// plain-text line is one word of non-breaking spaces: its indentation and the runs of spaces within
// a line stay), else between grapheme clusters, never inside one. Its pieces start lines of their
// own and what follows goes on after the last. Size 7: 475 a character, 40 to the line of 19000.
TEST_F(LineLayoutTest, AWordWiderThanTheLineBreaksIntoPieces) {
    const auto nbsp = [](std::wstring text) {
        std::replace(text.begin(), text.end(), L' ', L'\u00A0');
        return text;
    };
    const std::wstring url =
        L"https://example.com/track?id=0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    using Lines = std::vector<std::vector<std::wstring>>;
    const struct {
        const char* name;
        std::vector<std::wstring> words;
        Lines lines;
    } cases[] = {
        {"at its spaces",
         {nbsp(L"  Dear customer,  the parts that you ordered from us will reach you in two weeks, not today.")},
         {{nbsp(L"  Dear customer,  the parts that you")}, {nbsp(L"ordered from us will reach you in two")},
          {nbsp(L"weeks, not today.")}}},
        {"between characters", {url}, {{url.substr(0, 40)}, {url.substr(40, 40)}, {url.substr(80)}}},
        {"never inside a cluster", {std::wstring(39, L'x') + L"e\u0301yz"}, {{std::wstring(39, L'x')}, {L"e\u0301yz"}}},
        {"on lines of its own, words after its last piece",
         {L"before", url, L"after"},
         {{L"before"}, {url.substr(0, 40)}, {url.substr(40, 40)}, {url.substr(80), L"after"}}},
    };
    for (const auto& c : cases) {
        TreeBuilder tree;
        tree.Font({{L"size", L"7"}});
        for (const auto& word : c.words) tree.Item(std::make_shared<HTMLText>(word));
        Lines lines;
        int y = -1;
        for (const auto& text : Texts(Print(tree.Root()).at(0).commands)) {
            const std::wstring wide = ToWide(text.text, CP_UTF8);
            EXPECT_FALSE(text.clip) << c.name << ": \"" << text.text << "\" clipped";
            EXPECT_LE(text.at.x + 475 * static_cast<int>(wide.size()), kPageWidth) << c.name << ": " << text.text;
            if (text.at.y != y) {
                EXPECT_EQ(text.at.x, 0) << c.name << ": " << text.text << " starts its line";
                lines.emplace_back();
                y = text.at.y;
            }
            lines.back().push_back(wide);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(LineLayoutTest, AlignmentIsInheritedOnlyByRunsWithoutOne) {
    TreeBuilder tree;
    tree.Words(L"a").Break().Paragraph({{L"align", L"right"}}).Words(L"b");
    int centre = alignment::kCentre;
    tree.Root().SetAlignment(&centre);
    auto* first = dynamic_cast<HTMLInlineContainer*>(tree.Root().GetChild(0).get());
    auto* second = dynamic_cast<HTMLInlineContainer*>(tree.Root().GetChild(3).get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetAlignment(), alignment::kCentre);
    EXPECT_EQ(second->GetAlignment(), alignment::kRight);
}

}  // namespace
