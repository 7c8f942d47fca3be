// Blocks on pages: the page-break rule, long runs going on over pages, the font state around a
// moved block, and the same pages for every copy of one tree.
#include "LayoutFixture.h"
#include "service/print/FontStack.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

using tvtest::FakePrintedPage;
using tvtest::FillCommand;
using tvtest::TextCommand;

struct BlockLayoutTest : LayoutTest {
    // Where each block of fixed height was filled: (page, rectangle).
    static std::vector<std::pair<std::size_t, Rect>> Fills(const std::vector<FakePrintedPage>& pages) {
        std::vector<std::pair<std::size_t, Rect>> fills;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (const auto& command : pages[p].commands) {
                if (const auto* fill = std::get_if<FillCommand>(&command)) fills.emplace_back(p, fill->rect);
            }
        }
        return fills;
    }
    using Fills_ = std::vector<std::pair<std::size_t, Rect>>;
};

TEST_F(BlockLayoutTest, ABlockEndingAtThePageHeightStaysAndOneUnitMoreMoves) {
    for (const int height : {1000, 1001}) {
        TreeBuilder tree;
        tree.Block(std::make_shared<FixedBlock>(kPageHeight - 1000)).Block(std::make_shared<FixedBlock>(height))
            .Block(std::make_shared<FixedBlock>(10));
        const auto pages = Print(tree.Root());
        if (height == 1000) {
            EXPECT_EQ(Fills(pages), (Fills_{{0, {0, 0, kPageWidth, 26700}}, {0, {0, 26700, kPageWidth, kPageHeight}},
                                            {1, {0, 0, kPageWidth, 10}}}))
                << "the third block ends at 27710 and moves";
        } else {
            EXPECT_EQ(Fills(pages), (Fills_{{0, {0, 0, kPageWidth, 26700}}, {1, {0, 0, kPageWidth, 1001}},
                                            {1, {0, 1001, kPageWidth, 1011}}}));
        }
    }
}

TEST_F(BlockLayoutTest, ABlockTallerThanAPageMovesOnlyFromBelowThePageTop) {
    // At the top of page 1 it stays (a move would leave page 1 empty) and overflows; the line after
    // it moves to page 2. Below a line of text it moves once and overflows page 2.
    TreeBuilder top;
    top.Block(std::make_shared<FixedBlock>(30000)).Words(L"after");
    auto pages = Print(top.Root());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Fills(pages), (Fills_{{0, {0, 0, kPageWidth, 30000}}}));
    ASSERT_EQ(Texts(pages[1].commands).size(), 1u);
    EXPECT_EQ(Texts(pages[1].commands)[0].at.y, 0);

    TreeBuilder below;
    below.Words(L"before").Block(std::make_shared<FixedBlock>(30000)).Words(L"after");
    pages = Print(below.Root());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Fills(pages), (Fills_{{1, {0, 0, kPageWidth, 30000}}}));
    EXPECT_TRUE(Texts(pages[1].commands).empty());
    ASSERT_EQ(Texts(pages[2].commands).size(), 1u);
    EXPECT_EQ(Texts(pages[2].commands)[0].at.y, 0);
}

TEST_F(BlockLayoutTest, ARunThatFitsOnAPageMovesWhole) {
    TreeBuilder tree;
    tree.Block(std::make_shared<FixedBlock>(20000));
    for (int line = 0; line < 30; ++line) tree.Words(std::wstring(100, L'x'));  // 17500 wide: a line each
    const auto pages = Print(tree.Root());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Texts(pages[0].commands).empty());
    const auto texts = Texts(pages[1].commands);
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(texts.front().at.y, 0);
    EXPECT_EQ(texts.back().at.y, 29 * 385);
}

TEST_F(BlockLayoutTest, ARunTallerThanAPageGoesOnAtALineBoundary) {
    // 2000 words of five characters, 18 to a line of 385: 112 lines, 71 to a page. Nothing is lost
    // and each page holds whole lines: below one line of a paragraph, and after a block that leaves
    // less than a line, where the run's first line opens the next page and is drawn there.
    const struct {
        const char* name;
        std::function<void(TreeBuilder&)> before;
        std::vector<std::size_t> words;  // on each page
        int firstTop;                    // of the first page with words
    } cases[] = {
        {"below a paragraph", [](TreeBuilder& tree) { tree.Paragraph(); }, {71 * 18, 722}, 350},
        {"in the last line of a page",
         [](TreeBuilder& tree) { tree.Block(std::make_shared<FixedBlock>(kPageHeight - 100)); }, {0, 71 * 18, 722}, 0},
    };
    std::wstring words;
    for (int i = 0; i < 2000; ++i) words += L"w" + std::to_wstring(10000 + i).substr(1) + L" ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        c.before(tree);
        tree.Words(words);
        const auto pages = Print(tree.Root());
        ASSERT_EQ(pages.size(), c.words.size());
        int index = 0;
        bool first = true;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto texts = Texts(pages[p].commands);
            EXPECT_EQ(texts.size(), c.words[p]) << "page " << p + 1;
            for (const auto& text : texts) {
                EXPECT_EQ(text.text, "w" + std::to_string(10000 + index).substr(1)) << "page " << p + 1;
                EXPECT_LE(text.at.y + 385, kPageHeight) << text.text << " passes the bottom of page " << p + 1;
                EXPECT_FALSE(text.clip) << text.text;
                ++index;
            }
            if (!texts.empty()) {
                EXPECT_EQ(texts.front().at.y, first ? c.firstTop : 0) << "page " << p + 1;
            }
            first = first && texts.empty();
        }
        EXPECT_EQ(index, 2000);
    }
}

TEST_F(BlockLayoutTest, AMovedBlockIsMeasuredAndDrawnWithTheSwitchesItStartedWith) {
    // Bold is on before the block; the block turns it off after its first item, then moves to a new
    // page and is laid out again: bold again until the closing tag.
    TreeBuilder tree;
    tree.Bold().Block(std::make_shared<FixedBlock>(27000));
    std::vector<std::shared_ptr<FixedItem>> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(std::make_shared<FixedItem>(kPageWidth, 0));
        tree.Item(items.back());
        if (i == 0) tree.Bold(true);
    }
    const auto pages = Print(tree.Root());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(items[0]->laidOutWeights, (std::vector<int>{700, 700}));
    EXPECT_EQ(items[0]->drawnWeights, (std::vector<int>{700}));
    EXPECT_EQ(items[1]->laidOutWeights, (std::vector<int>{400, 400}));
    EXPECT_EQ(items[1]->drawnWeights, (std::vector<int>{400}));
    EXPECT_EQ(items[0]->GetRect().top, 0);
}

TEST_F(BlockLayoutTest, RestoringTheFontStateBringsBackTheSwitches) {
    document->SetBold(true);
    document->SetItalic(true);
    document->SaveFontState();
    document->SetBold(false);
    document->SetUnderline(true);
    document->NewPage();
    document->RestoreFontState();
    document->DrawText(L"x", {0, 0, 1000, 1000}, 0);
    const auto texts = Texts(*device->Recordings().at(1)->commands);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font->weight, 700);
    EXPECT_TRUE(texts[0].font->italic);
    EXPECT_FALSE(texts[0].font->underline);
}

TEST_F(BlockLayoutTest, EveryCopyPrintsTheSamePages) {
    // An unclosed bold, a block taller than a page below some text, page breaks, a run longer than
    // a page and an unclosed font: the second copy of the tree prints what the first did.
    TreeBuilder tree;
    tree.Words(L"title").Bold().Words(L"left open").Block(std::make_shared<FixedBlock>(40000)).Words(L"after")
        .PageBreak().Font({{L"size", L"5"}, {L"color", L"#00ff00"}});
    for (int i = 0; i < 1500; ++i) tree.Words(L"word" + std::to_wstring(i));
    tree.Rule().Paragraph().Words(L"end");
    const std::vector<FakePrintedPage> first = Print(tree.Root());
    const std::vector<FakePrintedPage> second = Print(tree.Root());
    EXPECT_GE(first.size(), 6u);
    EXPECT_TRUE(first == second) << first.size() << " pages, then " << second.size();
    for (std::size_t p = 0; p < first.size(); ++p) EXPECT_FALSE(first[p].commands.empty()) << "page " << p + 1;
}

TEST_F(BlockLayoutTest, DrawingStartsFromTheFontStateTheLayoutStartedWith) {
    // Each tree leaves a font state behind at its end; every word is drawn in the font and colour
    // of the state before it, as it was measured.
    struct Expected {
        std::wstring face;
        int height, weight;
        bool italic;
        COLORREF colour;
    };
    const Expected times{L"Times New Roman", 350, 400, false, 0}, timesBold{L"Times New Roman", 350, 700, false, 0},
        courier{L"Courier New", 350, 400, false, 0}, signature{L"Arial", 400, 700, true, 0x7D491F};
    std::vector<std::wstring> many;
    for (int i = 0; i < 3000; ++i) many.push_back(L"w" + std::to_wstring(i));
    const auto join = [](const std::vector<std::wstring>& words) {
        std::wstring text;
        for (const auto& word : words) text += word + L" ";
        return text;
    };
    const struct {
        const char* name;
        std::function<void(TreeBuilder&)> build;
        std::vector<std::pair<std::wstring, Expected>> words;  // word, font (the first of each text)
        std::size_t pages;
    } cases[] = {
        {"a signature left open",
         [](TreeBuilder& tree) {
             tree.Words(L"thanks for the reply").Paragraph().Bold()
                 .Font({{L"face", L"Arial"}, {L"color", L"#1F497D"}, {L"size", L"4"}}).Italic().Words(L"Jonas Pelt");
         },
         {{L"thanks", times}, {L"reply", times}, {L"Jonas", signature}, {L"Pelt", signature}}, 1},
        {"a bold left open at the end of three pages",
         [&](TreeBuilder& tree) { tree.Words(join(many)).Bold().Words(L"last"); },
         {{L"w0", times}, {L"w1600", times}, {L"w2999", times}, {L"last", timesBold}}, 3},
        {"a monospace run over pages below a line",
         [&](TreeBuilder& tree) {
             tree.Words(L"Build log follows:").Break().Font({{L"face", L"Courier New"}}).Words(join(many)).EndFont()
                 .Words(L"end");
         },
         {{L"Build", times}, {L"follows:", times}, {L"w0", courier}, {L"w2999", courier}, {L"end", times}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Font::ResetSwitches();
        TreeBuilder tree;
        c.build(tree);
        const auto pages = Print(tree.Root());
        EXPECT_EQ(pages.size(), c.pages);
        std::map<std::wstring, TextCommand> drawn;
        for (const auto& page : pages) {
            for (const auto& text : Texts(page.commands)) drawn.emplace(ToWide(text.text, CP_UTF8), text);
        }
        for (const auto& [word, font] : c.words) {
            const auto found = drawn.find(word);
            ASSERT_NE(found, drawn.end()) << ToNarrow(word);
            const TextCommand& text = found->second;
            EXPECT_EQ(text.font->face, font.face) << ToNarrow(word);
            EXPECT_EQ(text.font->height, font.height) << ToNarrow(word);
            EXPECT_EQ(text.font->weight, font.weight) << ToNarrow(word);
            EXPECT_EQ(text.font->italic, font.italic) << ToNarrow(word);
            EXPECT_EQ(text.colour, font.colour) << ToNarrow(word);
        }
    }
}

TEST_F(BlockLayoutTest, AWordIsDrawnInTheFontItWasMeasuredIn) {
    // A table's cells are measured before they are laid out, so a closing font tag inside one pops
    // more fonts in the layout than in the drawing: the passes part, and each word keeps the font
    // of its layout.
    std::vector<std::shared_ptr<HTMLText>> words;
    const auto word = [&](const wchar_t* text) {
        words.push_back(std::make_shared<HTMLText>(text));
        return words.back();
    };
    TreeBuilder cellContent;
    cellContent.Item(word(L"in")).EndFont().Item(word(L"cell"));
    auto cell = std::make_shared<HTMLTableCell>(HTMLAttributes{}, false, false);
    cell->AddChild(cellContent.RootPointer());
    auto row = std::make_shared<HTMLTableRow>(HTMLAttributes{}, false);
    row->AddChild(cell);
    auto table = std::make_shared<HTMLTable>(HTMLAttributes{}, false);
    table->AddChild(row);
    TreeBuilder tree;
    tree.Font({{L"size", L"5"}}).Font({{L"size", L"2"}}).Item(word(L"before")).Block(table).Item(word(L"after"));
    const auto pages = Print(tree.Root());
    ASSERT_EQ(pages.size(), 1u);
    const auto texts = Texts(pages[0].commands);
    tvtest::FakeFontMetrics metrics;
    for (const auto& each : words) {
        const std::string text = ToNarrow(each->GetText(), CP_UTF8);
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const TextCommand& t) { return t.text == text; });
        ASSERT_NE(found, texts.end()) << text;
        EXPECT_EQ(metrics.Extent(*found->font, each->GetText()).cx, each->GetWidth(nullptr)) << text;
    }
}

TEST(FontStack, CopiesShareAndStayApart) {
    const FontList fonts({L"Times New Roman"});
    const auto a = std::make_shared<Font>(fonts, L"", Colour(), L"1");
    const auto b = std::make_shared<Font>(fonts, L"", Colour(), L"2");
    FontStack stack;
    stack.Push(a);
    FontStack saved = stack;
    stack.Push(b);
    EXPECT_EQ(stack.Size(), 2u);
    EXPECT_EQ(saved.Size(), 1u);
    EXPECT_EQ(saved.Top(), a);
    stack = saved;
    EXPECT_EQ(stack.Top(), a);
    stack.Pop();
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(saved.Top(), a);
}

TEST_F(BlockLayoutTest, ThousandsOfUnclosedFontTags) {
    // Each font tag followed by a break: the font state is saved before every block, and the stack
    // grows to 50,000 fonts (then is released without recursing through it).
    TreeBuilder tree;
    for (int i = 0; i < 50000; ++i) tree.Font({{L"size", L"1"}}).Break();
    const auto pages = Print(tree.Root());
    EXPECT_GE(pages.size(), static_cast<std::size_t>(50000 * 250 / kPageHeight));
    EXPECT_EQ(document->GetCurrentFont()->GetSize(), L"3") << "another document's stack";
}

}  // namespace
