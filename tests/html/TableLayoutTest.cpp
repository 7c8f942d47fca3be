// Tables on the fake printer: column measuring and fitting, cell places, spans, pages, drawing, and
// hostile attribute values.
#include "LayoutFixture.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"
#include "service/html/ColumnWidths.h"

#include <random>

namespace {

using platform::graphics::DrawCommands;
using tvtest::FillCommand;

// A block that wants `width` (and can be no narrower than `least`, by default the same), `height`
// high, filled with its colour.
class SizedBlock : public IHTMLBlockNode {
public:
    SizedBlock(int width, int height, COLORREF colour = 0x0000FF, int least = -1)
        : width_(width), least_(least < 0 ? width : least), height_(height), colour_(colour) {}
    Rect Layout(Document*, const Rect* area, int, int) override {
        m_Rect = Rect{area->left, area->top, area->right, area->top + height_};
        return m_Rect;
    }
    void Draw(Document* document) override { document->FillRect(m_Rect, Brush(colour_)); }
    int GetMinWidth(Document*) override { return least_; }
    int GetMaxWidth(Document*, int) override { return width_; }

private:
    int width_, least_, height_;
    COLORREF colour_;
};

// Builds a table row by row: Row() opens a row, Cell() adds a cell to it. Without padding and
// spacing unless the attributes give them, so the widths are the columns' own.
class TableBuilder {
public:
    explicit TableBuilder(HTMLAttributes attributes = {})
        : table(std::make_shared<HTMLTable>(Unspaced(std::move(attributes)), false)) {}

    TableBuilder& Row(const HTMLAttributes& attributes = {}) {
        row_ = std::make_shared<HTMLTableRow>(attributes, false);
        table->AddChild(row_);
        return *this;
    }
    TableBuilder& Cell(const HTMLAttributes& attributes, std::shared_ptr<HTMLNode> content = nullptr,
                       bool header = false) {
        last = std::make_shared<HTMLTableCell>(attributes, false, header);
        if (content) last->AddChild(std::move(content));
        row_->AddChild(last);
        cells.push_back(last);
        return *this;
    }
    TableBuilder& Cell(int width, int height = 100, int least = -1) {
        return Cell({}, std::make_shared<SizedBlock>(width, height, 0x0000FF, least));
    }

    std::shared_ptr<HTMLTable> table;
    std::shared_ptr<HTMLTableCell> last;
    std::vector<std::shared_ptr<HTMLTableCell>> cells;

private:
    static HTMLAttributes Unspaced(HTMLAttributes attributes) {
        attributes.emplace(L"cellpadding", L"0");
        attributes.emplace(L"cellspacing", L"0");
        return attributes;
    }

    std::shared_ptr<HTMLTableRow> row_;
};

std::vector<int> Widths(const HTMLTable& table) {
    std::vector<int> widths;
    for (const TableColumn& column : table.GetColumns()) widths.push_back(column.m_MaxWidth);
    return widths;
}

std::vector<FillCommand> Fills(const DrawCommands& commands, COLORREF colour) {
    std::vector<FillCommand> fills;
    for (const auto& command : commands) {
        if (const auto* fill = std::get_if<FillCommand>(&command); fill && fill->colour == colour) fills.push_back(*fill);
    }
    return fills;
}

struct TableLayoutTest : LayoutTest {
    Rect LayOutTable(HTMLTable& table, int left = 0, int top = 0) { return LayOut(table, left, kPageWidth, top); }
};

TEST_F(TableLayoutTest, BorderLinesBetweenColumnsAndRows) {
    TableBuilder t(HTMLAttributes{{L"border", L"1"}});
    t.Row().Cell(1000, 500).Cell(2000, 300).Row().Cell(1000, 100).Cell(2000, 100);
    const Rect rect = LayOutTable(*t.table, 500);
    EXPECT_EQ(t.table->GetTableWidth(), 3078);
    EXPECT_EQ(Widths(*t.table), (std::vector<int>{1000, 2000}));
    EXPECT_EQ(t.cells[0]->GetRect(), (Rect{526, 26, 1526, 526}));
    EXPECT_EQ(t.cells[1]->GetRect(), (Rect{1552, 26, 3552, 326}));
    EXPECT_EQ(t.cells[1]->GetRowHeight(), 500) << "a cell is as high as its row";
    EXPECT_EQ(t.cells[2]->GetRect().top, 526 + 26) << "rows are a border line apart";
    EXPECT_EQ(rect.bottom, 552 + 100 + 26);

    // Drawn: the table's top and left lines, each cell's background, right and bottom lines.
    const auto pages = Print(*t.table);
    const auto black = Fills(pages.at(0).commands, 0);
    ASSERT_GE(black.size(), 2u);
    EXPECT_EQ(black[0].rect, (Rect{0, 0, 3078, 26})) << "top line";
    EXPECT_EQ(black[1].rect, (Rect{0, 0, 26, 678})) << "left line";
    const auto white = Fills(pages.at(0).commands, 0xFFFFFF);
    ASSERT_EQ(white.size(), 4u);
    EXPECT_EQ(white[0].rect, (Rect{26, 26, 1026, 526}));
}

TEST_F(TableLayoutTest, TableWidthAndFitting) {
    struct Case {
        const char* name;
        HTMLAttributes table;
        std::vector<int> wanted;
        int least;  // every column's minimum; -1: its wanted width
        std::vector<int> widths;
        int tableWidth;
    };
    const Case cases[] = {
        // 50% of 19000: 3500 units spread over three free columns, the first taking the odd ones.
        {"widen", {{L"width", L"50%"}}, {2000, 2000, 2000}, 0, {3167, 3167, 3166}, 9500},
        {"a fraction reads as its whole part", {{L"width", L"50.5%"}}, {2000, 2000, 2000}, 0, {3167, 3167, 3166}, 9500},
        // Without a width the table is what the columns want, at most the area.
        {"no width", {}, {2000, 3000}, 0, {2000, 3000}, 5000},
        {"no width, too wide", {}, {12000, 12000}, 0, {9500, 9500}, 19000},
        // Shrinking stops at the minimums: the table stays wider than its width.
        {"shrink to minimums", {{L"width", L"100"}}, {3000, 4000}, -1, {3000, 4000}, 7000},
        // 500 pixels less three border lines of 52 units, over two columns.
        {"pixels and borders", {{L"width", L"500"}, {L"border", L"2"}}, {1000, 2000}, 0, {5922, 6922}, 13000},
    };
    for (const Case& c : cases) {
        TableBuilder t(c.table);
        t.Row();
        for (const int width : c.wanted) t.Cell(width, 100, c.least);
        LayOutTable(*t.table);
        EXPECT_EQ(Widths(*t.table), c.widths) << c.name;
        EXPECT_EQ(t.table->GetTableWidth(), c.tableWidth) << c.name;
    }
}

// Columns that want more than the room with their lines are laid out in it, fixed ones too: each
// gives in proportion to what it has above its minimum; minimums that pass the room are cut, the
// widest first, to one width. A column is never narrower than its minimum while there is room.
TEST_F(TableLayoutTest, ATableWiderThanTheRoomIsLaidOutInIt) {
    struct Column {
        HTMLAttributes cell;
        int wanted;
        int least;
    };
    const struct {
        const char* name;
        HTMLAttributes table;
        std::vector<Column> columns;
        std::vector<int> widths;
    } cases[] = {
        {"1100 pixels wide, columns that want less: the room", {{L"width", L"1100"}},
         {{{}, 2000, 0}, {{}, 3000, 0}}, {9000, 10000}},
        {"fixed columns of 550 pixels each", {{L"width", L"1100"}},
         {{{{L"width", L"550"}}, 1000, 1000}, {{{L"width", L"550"}}, 1000, 1000}}, {9500, 9500}},
        // 21000 too much: 28000 and 8000 above the minimums give 16334 and 4666 of it.
        {"in proportion to what is above the minimum", {}, {{{}, 30000, 2000}, {{}, 10000, 2000}}, {13666, 5334}},
        {"minimums wider than the room: the widest cut to one width", {},
         {{{}, 30000, 15000}, {{}, 30000, 15000}, {{}, 1000, 1000}}, {9000, 9000, 1000}},
        {"a fixed column narrower than its minimum widens to it", {},
         {{{{L"width", L"40"}}, 3000, 3000}, {{}, 2000, 0}}, {3000, 2000}},
    };
    for (const auto& c : cases) {
        TableBuilder t(c.table);
        t.Row();
        for (const Column& column : c.columns) {
            t.Cell(column.cell, std::make_shared<SizedBlock>(column.wanted, 100, 0x0000FF, column.least));
        }
        const Rect rect = LayOutTable(*t.table);
        EXPECT_EQ(Widths(*t.table), c.widths) << c.name;
        EXPECT_LE(rect.left + t.table->GetTableWidth(), kPageWidth) << c.name;
    }
}

// The invoice: a small table beside a paragraph in a layout table without widths. The small table's
// minimum is its columns' with its lines, so it keeps the room it needs and stays on the page; at 0
// its column shrank to nothing and it stood at the right edge of the paper.
TEST_F(TableLayoutTest, ANestedTableGetsTheRoomItNeedsBesideItsNeighbour) {
    TableBuilder box(HTMLAttributes{{L"border", L"1"}});
    box.Row().Cell(2000, 100, 1500).Cell(3000, 100, 2500);
    box.Row().Cell(1800, 100, 1800).Cell(1000, 100, 1000);
    EXPECT_EQ(box.table->GetMinWidth(document.get()), 1800 + 2500 + 3 * 26);
    TableBuilder outer;
    outer.Row().Cell(40000, 500, 3000).Cell({}, box.table);
    LayOutTable(*outer.table);
    const auto& columns = outer.table->GetColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_GE(columns[1].m_MaxWidth, 1800 + 2500 + 3 * 26);
    EXPECT_EQ(columns[0].m_MaxWidth + columns[1].m_MaxWidth, kPageWidth);
    const Rect cell = outer.cells[1]->GetRect();
    for (const auto& inner : box.cells) {
        EXPECT_GE(inner->GetRect().left, cell.left);
        EXPECT_LE(inner->GetRect().right, cell.right);
    }
    EXPECT_LE(box.table->GetRect().left + box.table->GetTableWidth(), kPageWidth);
}

// Cell padding inside each cell and cell spacing after each line, as attributes give them or HTML's
// 1 and 2 pixels: with border 1, the cells stand a line and the spacing apart and their content the
// padding within them; lines reach over the spacing to meet.
TEST_F(TableLayoutTest, CellPaddingAndSpacing) {
    const struct {
        const char* name;
        HTMLAttributes attributes;
        int padding, spacing;  // pixels
    } cases[] = {
        {"HTML's own", {}, 1, 2},
        {"given", {{L"cellpadding", L"8"}, {L"cellspacing", L"4"}}, 8, 4},
        {"their leading digits", {{L"cellpadding", L" 8px"}, {L"cellspacing", L"0"}}, 8, 0},
        {"unreadable: HTML's own", {{L"cellpadding", L"x"}, {L"cellspacing", L"-3"}}, 1, 2},
        {"at most 1000 pixels", {{L"cellpadding", L"99999"}}, 1000, 2},
    };
    for (const auto& c : cases) {
        HTMLAttributes attributes = c.attributes;
        attributes.emplace(L"border", L"1");
        const auto table = std::make_shared<HTMLTable>(attributes, false);
        EXPECT_EQ(table->GetPadding(), c.padding) << c.name;
        EXPECT_EQ(table->GetSpacing(), c.spacing) << c.name;
        if (c.padding > 100) continue;
        const auto row = std::make_shared<HTMLTableRow>(HTMLAttributes{}, false);
        table->AddChild(row);
        std::vector<std::shared_ptr<SizedBlock>> contents;
        for (int i = 0; i < 2; ++i) {
            const auto cell = std::make_shared<HTMLTableCell>(HTMLAttributes{}, false, false);
            contents.push_back(std::make_shared<SizedBlock>(1000, 100));
            cell->AddChild(contents.back());
            row->AddChild(cell);
        }
        const int p = 26 * c.padding, s = 26 * c.spacing, line = 26;
        const Rect rect = LayOutTable(*table);
        EXPECT_EQ(table->GetTableWidth(), 2 * (1000 + 2 * p) + 3 * line + 2 * s) << c.name;
        EXPECT_EQ(contents[0]->GetRect().left, line + s + p) << c.name;
        EXPECT_EQ(contents[0]->GetRect().top, line + s + p) << c.name;
        EXPECT_EQ(contents[1]->GetRect().left, line + s + 1000 + 2 * p + line + s + p) << c.name;
        EXPECT_EQ(rect.bottom, line + s + p + 100 + p + line) << c.name;
        EXPECT_EQ(table->GetMinWidth(document.get()), table->GetTableWidth()) << c.name;

        // The first cell's bottom line starts at the table's left line, its right line at the top one.
        const auto black = Fills(Print(*table).at(0).commands, 0);
        const int cellBottom = line + s + p + 100 + p;
        const int cellRight = line + s + 1000 + 2 * p;
        const bool bottomLine = std::any_of(black.begin(), black.end(), [&](const FillCommand& fill) {
            return fill.rect == Rect{line, cellBottom, cellRight + line, cellBottom + line};
        });
        const bool rightLine = std::any_of(black.begin(), black.end(), [&](const FillCommand& fill) {
            return fill.rect == Rect{cellRight, line, cellRight + line, cellBottom};
        });
        EXPECT_TRUE(bottomLine && rightLine) << c.name;
    }
}

TEST_F(TableLayoutTest, ShrinkingTakesFromFreeColumnsAboveTheirMinimum) {
    // Column minimums from words: "aaaa" is 700 wide, its run's minimum 700 + 175.
    TableBuilder t(HTMLAttributes{{L"width", L"50"}});
    TreeBuilder words;
    t.Row()
        .Cell({}, words.Words(L"aaaa bb").RootPointer())
        .Cell({{L"width", L"40"}}, std::make_shared<SizedBlock>(3000, 10, 0x0000FF, 500));
    LayOutTable(*t.table);
    const auto& columns = t.table->GetColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].m_MaxWidth, 875) << "down to its minimum";
    EXPECT_EQ(columns[1].m_MaxWidth, 1040) << "a fixed column keeps its width";
    EXPECT_TRUE(columns[1].m_Fixed);
    EXPECT_EQ(t.table->GetTableWidth(), 875 + 1040);
}

TEST_F(TableLayoutTest, PercentagesOfARowAddUpToAtMostAHundred) {
    TableBuilder t(HTMLAttributes{{L"width", L"10000"}});
    t.Row().Cell({{L"width", L"60%"}}).Cell({{L"width", L"60%"}}).Cell({{L"width", L"60%"}});
    t.Row().Cell({{L"width", L"60%"}});
    for (int copy = 0; copy < 2; ++copy) {
        LayOutTable(*t.table);
        EXPECT_EQ(t.cells[0]->GetWidthText(), L"60%");
        EXPECT_EQ(t.cells[1]->GetWidthText(), L"40%");
        EXPECT_EQ(t.cells[2]->GetWidthText(), L"0%");
        EXPECT_EQ(t.cells[3]->GetWidthText(), L"60%") << "each row has its own hundred";
    }
}

TEST_F(TableLayoutTest, WidthsAndSpans) {
    TableBuilder t;
    t.Row().Cell({{L"colspan", L"2"}, {L"width", L"300"}}).Row().Cell(100).Cell(100);
    LayOutTable(*t.table);
    ASSERT_EQ(t.table->GetColumns().size(), 2u);
    for (const TableColumn& column : t.table->GetColumns()) {
        EXPECT_EQ(column.m_MaxWidth, 3900);
        EXPECT_TRUE(column.m_Fixed);
    }
    for (const wchar_t* span : {L"0", L"two", L"", L"-3"}) {
        HTMLTableCell cell({{L"colspan", span}, {L"rowspan", span}}, false, false);
        EXPECT_EQ(cell.GetColSpan(), 1) << span;
        EXPECT_EQ(cell.GetRowSpan(), 1) << span;
    }
    HTMLTableCell huge({{L"colspan", L"1000000"}, {L"rowspan", L"1000000"}}, false, false);
    EXPECT_EQ(huge.GetColSpan(), 1000);
    EXPECT_EQ(huge.GetRowSpan(), 65534);
    for (const auto& [text, border] : {std::pair{L"", 1}, std::pair{L"x", 1}, std::pair{L"3", 3}, std::pair{L"-2", 0},
                                       std::pair{L"99999", 1000}}) {
        EXPECT_EQ(HTMLTable({{L"border", text}}, false).GetBorder(), border) << text;
    }
    EXPECT_EQ(HTMLTable({}, false).GetBorder(), 0);
}

TEST_F(TableLayoutTest, CellsAfterSpansGoInTheFreeColumns) {
    // A | B | C      A spans two rows, B two columns and two rows: the next row's cell goes past both.
    // A | B   | D
    // E | F | G | H
    TableBuilder t;
    t.Row().Cell({{L"rowspan", L"2"}}, std::make_shared<SizedBlock>(1000, 100))
        .Cell({{L"colspan", L"2"}, {L"rowspan", L"2"}}, std::make_shared<SizedBlock>(3000, 100))
        .Cell(1000, 100);
    t.Row().Cell(1000, 700);
    t.Row().Cell(1000).Cell(1000).Cell(1000).Cell(1000);
    LayOutTable(*t.table);
    const auto& c = t.cells;
    EXPECT_EQ(Widths(*t.table), (std::vector<int>{1000, 1500, 1500, 1000}));
    EXPECT_EQ(c[3]->GetRect().left, c[2]->GetRect().left) << "D under C";
    EXPECT_EQ(c[0]->GetRowHeight(), 800) << "A ends with D's row";
    EXPECT_EQ(c[1]->GetRowHeight(), 800);
    EXPECT_EQ(c[4]->GetRect().left, 0) << "the spans end after two rows";
    EXPECT_EQ(c[7]->GetRect().left, c[2]->GetRect().left);
}

TEST_F(TableLayoutTest, HeaderCellsAreBoldAndCentred) {
    TreeBuilder inside;
    inside.Words(L"head");
    TableBuilder t;
    t.Row().Cell({}, inside.RootPointer(), true);
    TreeBuilder before;
    before.Bold().Words(L"bold");
    TreeBuilder root;
    root.Block(before.RootPointer()).Block(t.table).Words(L"after");
    const auto pages = Print(root.Root());
    const auto texts = Texts(pages.at(0).commands);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "head");
    EXPECT_EQ(texts[1].font->weight, 700);
    EXPECT_EQ(t.cells[0]->GetAlignment(), 2);
    EXPECT_EQ(texts[2].font->weight, 700) << "the bold before the table goes on after it";

    TableBuilder plain;
    TreeBuilder headText;
    plain.Row().Cell({{L"align", L"right"}}, headText.Words(L"x").RootPointer(), true);
    EXPECT_EQ(plain.cells[0]->GetAlignment(), 3) << "its own alignment wins";
    TreeBuilder after;
    after.Block(plain.table).Words(L"plain");
    const auto texts2 = Texts(Print(after.Root()).at(0).commands);
    ASSERT_EQ(texts2.size(), 2u);
    EXPECT_EQ(texts2[0].font->weight, 700);
    EXPECT_EQ(texts2[1].font->weight, 400);
}

TEST_F(TableLayoutTest, VerticalAlignment) {
    for (const auto& [valign, top] : {std::pair{L"bottom", 900}, std::pair{L"middle", 450}, std::pair{L"TOP", 0},
                                      std::pair{L"baseline", 450}}) {
        TableBuilder t;
        auto content = std::make_shared<SizedBlock>(1000, 100, 0x00FF00);
        t.Row().Cell(1000, 1000).Cell({{L"valign", valign}}, content);
        const auto pages = Print(*t.table);
        const auto green = Fills(pages.at(0).commands, 0x00FF00);
        ASSERT_EQ(green.size(), 1u) << valign;
        EXPECT_EQ(green[0].rect.top, top) << valign;
    }
}

TEST_F(TableLayoutTest, ANestedTableMovesWithItsCell) {
    TableBuilder inner(HTMLAttributes{{L"border", L"1"}});
    inner.Row().Cell({}, std::make_shared<SizedBlock>(500, 200, 0x00FF00));
    TableBuilder outer;
    outer.Row().Cell(1000, 2000).Cell({}, inner.table);
    const auto pages = Print(*outer.table);
    // The inner table is 26 + 200 + 26 high, centred in a row of 2000: moved down by 874.
    const auto green = Fills(pages.at(0).commands, 0x00FF00);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].rect.top, 874 + 26);
    EXPECT_EQ(green[0].rect.left, 1000 + 26);
    const auto white = Fills(pages.at(0).commands, 0xFFFFFF);
    ASSERT_EQ(white.size(), 3u);
    EXPECT_EQ(white[2].rect, (Rect{1026, 900, 1526, 1100})) << "the inner cell's background moved as well";
}

TEST_F(TableLayoutTest, ARowPastTheBottomGoesOnOnTheNextPage) {
    TableBuilder t(HTMLAttributes{{L"border", L"1"}});
    t.Row().Cell({}, std::make_shared<SizedBlock>(1000, 27000, 0x0000FF));
    t.Row().Cell({}, std::make_shared<SizedBlock>(1000, 2000, 0x00FF00));
    t.Row().Cell({}, std::make_shared<SizedBlock>(1000, 300, 0xFF0000));
    TreeBuilder root;
    root.Block(t.table).Words(L"after");
    const auto pages = Print(root.Root());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(t.table->GetStartPage(), 0u);
    EXPECT_EQ(t.table->GetEndPage(), 1u);
    const auto second = Fills(pages[1].commands, 0x00FF00);
    ASSERT_EQ(second.size(), 1u) << "the second row's content";
    EXPECT_EQ(second[0].rect.top, 0);
    const auto third = Fills(pages[1].commands, 0xFF0000);
    ASSERT_EQ(third.size(), 1u) << "the third row follows on the same page";
    EXPECT_EQ(third[0].rect.top, 2000 + 26);
    EXPECT_TRUE(Fills(pages[0].commands, 0xFF0000).empty());
    const auto texts = Texts(pages[1].commands);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_GT(texts[0].at.y, third[0].rect.bottom) << "what follows the table is below it";

    const auto again = Print(root.Root());
    EXPECT_TRUE(again == pages) << "a second copy prints the same pages";

    // A table below some text whose row is taller than a page: the row's content goes on on the
    // next page, the table stays where it began, and what follows it goes on the page after.
    TableBuilder tall;
    tall.Row().Cell({}, std::make_shared<SizedBlock>(1000, 30000));
    TreeBuilder moved;
    moved.Words(L"before").Block(tall.table).Words(L"after");
    const auto movedPages = Print(moved.Root());
    EXPECT_EQ(movedPages.size(), 3u);
    EXPECT_EQ(tall.table->GetStartPage(), 0u);
    EXPECT_EQ(tall.table->GetEndPage(), 1u);
    EXPECT_EQ(tall.table->GetRect().top, 385);
    const auto block = Fills(movedPages.at(1).commands, 0x0000FF);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(block[0].rect.top, 0);
}

TEST_F(TableLayoutTest, DeeplyNestedTablesOverAPageFinish) {
    // Forty tables, each in a cell of the one before and below a word, around a block taller than a
    // page: each level lays out the level below once, not once for every level above it.
    std::shared_ptr<HTMLNode> inside = std::make_shared<SizedBlock>(100, 30000);
    for (int level = 0; level < 40; ++level) {
        TreeBuilder cell;
        cell.Words(L"level").Block(inside);
        TableBuilder t;
        t.Row().Cell({}, cell.RootPointer());
        inside = t.table;
    }
    TreeBuilder root;
    root.Words(L"top").Block(inside);
    const auto first = Print(root.Root());
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(Print(root.Root()) == first);
}

TEST_F(TableLayoutTest, TwoCopiesMakeTheSameCalls) {
    TableBuilder t(HTMLAttributes{{L"width", L"80%"}, {L"border", L"2"}});
    TreeBuilder a, b;
    a.Font({{L"size", L"7"}}).Words(L"left open in a cell").Bold().Words(L"and bold");
    b.Words(L"second cell with more words than fit on one narrow line of a column");
    t.Row().Cell({{L"width", L"70%"}, {L"bgcolor", L"#ff0000"}}, a.RootPointer()).Cell({{L"width", L"70%"}}, b.RootPointer());
    t.Row().Cell({{L"colspan", L"2"}, {L"rowspan", L"3"}}, std::make_shared<SizedBlock>(100, 30000));
    TreeBuilder root;
    root.Words(L"before").Block(t.table).EndFont().Words(L"after the table");
    const auto first = Print(root.Root());
    const auto second = Print(root.Root());
    EXPECT_TRUE(first == second) << first.size() << " pages, then " << second.size();

    // What a cell leaves open applies once: "after" follows in the font the cell's font tag closed.
    const auto texts = Texts(first.back().commands);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3].text, "after");
    EXPECT_EQ(texts[texts.size() - 3].font->height, 350);
    EXPECT_EQ(texts.back().at.x - texts[texts.size() - 2].at.x, 3 * 175 + 175) << "measured as drawn";
}

TEST_F(TableLayoutTest, HostileTablesFinish) {
    TableBuilder t(HTMLAttributes{{L"width", L"99999999"}, {L"border", L"99999999"}});
    t.Row().Cell({{L"colspan", L"1000000"}, {L"width", L"99999999"}});
    t.Row().Cell({{L"rowspan", L"1000000"}, {L"width", L"-99999999"}}).Cell({{L"width", L"99999999%"}});
    for (int r = 0; r < 200; ++r) {
        t.Row();
        for (int c = 0; c < 200; ++c) {
            t.Cell({{L"width", (c % 3 == 0) ? L"1%" : L"99999999"}, {L"rowspan", (r + c) % 7 == 0 ? L"300" : L"1"}});
        }
    }
    const Rect rect = LayOutTable(*t.table);
    EXPECT_LE(t.table->GetColumns().size(), static_cast<std::size_t>(HTMLTable::kMaxColumns));
    EXPECT_GE(rect.bottom, rect.top);
    Print(*t.table);
}

// The one-unit passes of the fitting as a reference for the closed forms.
std::int64_t WidenByPasses(std::vector<TableColumn>& columns, std::int64_t target) {
    if (std::all_of(columns.begin(), columns.end(), [](const TableColumn& c) { return c.m_Fixed; })) {
        return SumOfWidths(columns);
    }
    std::int64_t remaining = target - SumOfWidths(columns);
    while (remaining > 0) {
        for (TableColumn& column : columns) {
            if (remaining <= 0) break;
            if (!column.m_Fixed) {
                ++column.m_MaxWidth;
                --remaining;
            }
        }
    }
    return SumOfWidths(columns);
}

std::int64_t ShrinkByPasses(std::vector<TableColumn>& columns, std::int64_t target) {
    if (std::all_of(columns.begin(), columns.end(), [](const TableColumn& c) { return c.m_Fixed; })) {
        return SumOfWidths(columns);
    }
    std::int64_t excess = SumOfWidths(columns) - target;
    bool changed = true;
    while (excess > 0 && changed) {
        changed = false;
        for (TableColumn& column : columns) {
            if (excess <= 0) break;
            if (!column.m_Fixed && column.m_MaxWidth > column.m_MinWidth) {
                --column.m_MaxWidth;
                --excess;
                changed = true;
            }
        }
    }
    return SumOfWidths(columns);
}

bool SameColumns(const std::vector<TableColumn>& a, const std::vector<TableColumn>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TableColumn& x, const TableColumn& y) {
        return x.m_MaxWidth == y.m_MaxWidth && x.m_MinWidth == y.m_MinWidth && x.m_Fixed == y.m_Fixed;
    });
}

// Fitting to the room: the columns then fill it exactly, none grows, and none goes below its
// minimum while the minimums fit.
TEST(ColumnWidths, FittingToTheRoomFillsItAndKeepsTheMinimums) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        std::vector<TableColumn> columns(1 + random() % 6);
        std::int64_t least = 0;
        for (TableColumn& column : columns) {
            column.m_MaxWidth = static_cast<int>(random() % 30000);
            column.m_MinWidth = static_cast<int>(random() % 12000);
            column.m_Fixed = random() % 3 == 0;
            least += std::min(column.m_MinWidth, column.m_MaxWidth);
        }
        const std::int64_t target = static_cast<std::int64_t>(random() % 40000);
        std::vector<TableColumn> fitted = columns;
        const std::int64_t sum = ShrinkColumnsToRoom(fitted, target);
        ASSERT_EQ(sum, std::min(SumOfWidths(columns), target)) << round;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ASSERT_LE(fitted[i].m_MaxWidth, columns[i].m_MaxWidth) << round;
            if (least <= target) {
                ASSERT_GE(fitted[i].m_MaxWidth, std::min(columns[i].m_MinWidth, columns[i].m_MaxWidth)) << round;
            }
        }
    }
}

TEST(ColumnWidths, ClosedFormsMatchTheOneUnitPasses) {
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        std::vector<TableColumn> columns(random() % 6);
        for (TableColumn& column : columns) {
            column.m_MinWidth = static_cast<int>(random() % 60) - 10;
            column.m_MaxWidth = static_cast<int>(random() % 80) - 10;
            column.m_Fixed = random() % 4 == 0;
        }
        const std::int64_t target = static_cast<std::int64_t>(random() % 400) - 50;
        std::vector<TableColumn> closed = columns, passes = columns;
        ASSERT_EQ(WidenColumns(closed, target), WidenByPasses(passes, target)) << round;
        ASSERT_TRUE(SameColumns(closed, passes)) << round;
        closed = columns;
        passes = columns;
        ASSERT_EQ(ShrinkColumns(closed, target), ShrinkByPasses(passes, target)) << round;
        ASSERT_TRUE(SameColumns(closed, passes)) << round;
    }
}

}  // namespace
