/*
 * The cell's part of table layout: it reads its attributes into spans, width text, background,
 * vertical alignment and a header flag, then measures, lays out and draws its content block inside
 * the cell padding. The table hands it the padding and, for percentage widths, a reference width,
 * and calls CapPercentWidth and ResetWidth around each layout. Layout records the page the cell
 * starts on; the row later reports where it ends through SetRowHeight, and DrawCell uses both to
 * paint the background and lines over every page between. For a th cell, each measure, layout and
 * draw sets bold only for that call and then puts back the bold it found.
 */
#include "service/html/HTMLTableCell.h"

#include "common/Brush.h"
#include "service/print/Document.h"
#include "service/html/Alignment.h"
#include "service/html/HtmlPixelsToUnits.h"
#include "service/html/ParseAlignment.h"
#include "service/html/ColumnWidths.h"
#include "service/html/WidthAttribute.h"

#include <algorithm>

using platform::graphics::Rect;

namespace {

// Codes kept in m_VAlign; DrawCell treats any value other than top or bottom as middle.
constexpr int kVAlignTop = 0;
constexpr int kVAlignMiddle = 1;
constexpr int kVAlignBottom = 2;

// A value that is present but empty stays empty; `absent` is used only when the attribute is
// missing.
std::wstring CellAttributeOr(const HTMLAttributes& attributes, const wchar_t* name, const wchar_t* absent) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::wstring(absent) : found->second;
}

// A span attribute: absent, 0 or unreadable is one.
int Span(const HTMLAttributes& attributes, const wchar_t* name, int most) {
    const auto found = attributes.find(name);
    // Absent gives one; an unreadable value also gives one through value_or, and the clamp lifts 0
    // or negatives to one, so colspan="5000" becomes 1000.
    if (found == attributes.end()) return 1;
    return std::clamp(ReadWholeNumber(found->second).value_or(1), 1, most);
}

// The part of a cell's area inside its padding: the padding on every side, at most half the width
// on the left and right.
Rect InsidePadding(const Rect& area, int padding) {
    // Negative padding counts as 0, and each side takes at most half the width, so an area 10 wide
    // with padding 8 loses 5 on each side and its edges meet without crossing.
    const int side = std::clamp(padding, 0, std::max(0, (area.right - area.left) / 2));
    // Widened before adding so that a huge padding saturates through ClampUnits instead of
    // wrapping.
    const int top = ClampUnits(std::int64_t{area.top} + std::max(0, padding));
    // The bottom is kept at least at the top, so a short area never turns upside down.
    return Rect{area.left + side, top, area.right - side, std::max(top, area.bottom)};
}

int VAlign(const HTMLAttributes& attributes) {
    // Lower-cased so "TOP" matches; absent or any other word gives middle.
    const std::wstring value = ToLower(CellAttributeOr(attributes, L"valign", L""));
    if (value == L"top") return kVAlignTop;
    if (value == L"bottom") return kVAlignBottom;
    return kVAlignMiddle;
}

}  // namespace

HTMLTableCell::HTMLTableCell(const HTMLAttributes& attributes, bool /*closing*/, bool header)
    : m_RowSpan(Span(attributes, L"rowspan", 65534)),
      m_ColSpan(Span(attributes, L"colspan", 1000)),
      m_WrittenWidth(CellAttributeOr(attributes, L"width", L"")),
      m_WidthText(m_WrittenWidth),
      m_Background(ReadColourValue(CellAttributeOr(attributes, L"bgcolor", L"White"))),
      m_HasBackground(attributes.contains(L"bgcolor")),
      m_VAlign(VAlign(attributes)),
      m_Alignment(ParseAlignment(attributes)),
      m_Header(header) {
    // An explicit alignment on a th wins over the centring.
    if (m_Header && m_Alignment == alignment::kNone) m_Alignment = alignment::kCentre;
}

void HTMLTableCell::InheritBackground(const std::optional<std::wstring>& row,
                                      const std::optional<std::wstring>& table, const HTMLTableCell* enclosing) {
    // A readable colour of its own is kept. Without a bgcolor attribute, m_Background holds the
    // "White" default and m_HasBackground is false, so the cell goes on to inherit.
    if (m_HasBackground && m_Background) return;
    // Row first, then table; the first that reads as a colour wins.
    for (const auto* text : {&row, &table}) {
        if (!*text) continue;
        if (const auto colour = ReadColourValue(**text)) {
            m_Background = colour;
            return;
        }
    }
    // Something was written but none of it read as a colour, so nothing is painted. With nothing
    // written at all, the enclosing cell's colour is taken (possibly none), and with no enclosing
    // cell the white default stays.
    if (m_HasBackground || row || table) {
        m_Background.reset();
    } else if (enclosing) {
        // A layout table inside a coloured cell (a newsletter's white-on-blue header) would
        // otherwise paint white over that colour.
        m_Background = enclosing->m_Background;
    }
}

void HTMLTableCell::SetRect(const Rect& rect) {
    // Offset by the cell's move, worked out from the old m_Rect before it is replaced.
    m_Content.SetRect(platform::graphics::Offset(m_Content.GetRect(), rect.left - m_Rect.left, rect.top - m_Rect.top));
    m_Rect = rect;
}

bool HTMLTableCell::BeginHeader(Document* document) {
    if (!m_Header) return false;
    // Read before setting bold so that EndHeader can restore it.
    const bool bold = Font::GetSwitches().bold;
    document->SetBold(true);
    return bold;
}

void HTMLTableCell::EndHeader(Document* document, bool bold) {
    if (m_Header) document->SetBold(bold);
}

Rect HTMLTableCell::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    // Both pages start at the current one; SetRowHeight later moves the end page forward if the
    // row goes on.
    m_StartPage = m_EndPage = document->GetCurrentPage();
    const bool bold = BeginHeader(document);
    const Rect inside = InsidePadding(*area, m_Padding);
    const Rect content = m_Content.Layout(document, &inside, pageHeight, pageWidth);
    EndHeader(document, bold);
    // The top padding is already inside `inside`; only the bottom padding is added. Area top 1000,
    // padding 100, content ending at 1500 gives a bottom of 1600.
    m_Rect = Rect{area->left, area->top, area->right, ClampUnits(std::int64_t{content.bottom} + std::max(0, m_Padding))};
    return m_Rect;
}

int HTMLTableCell::GetMinWidth(Document* document) {
    const bool bold = BeginHeader(document);
    const int width = m_Content.GetMinWidth(document);
    EndHeader(document, bold);
    // Summed in 64 bits and clamped; content 2000 with padding 130 gives 2260.
    return ClampUnits(std::int64_t{width} + 2 * std::int64_t{m_Padding});
}

int HTMLTableCell::GetMaxWidth(Document* document, int pageHeight) {
    const bool bold = BeginHeader(document);
    // A width attribute replaces the content's measure and gets no padding added. A percentage
    // reads as 0 until a reference width is set, so the content's width is used then.
    const int attribute = GetAttributeWidth();
    const int width = attribute > 0 ? attribute
                                    : ClampUnits(std::int64_t{m_Content.GetMaxWidth(document, pageHeight)} +
                                                 2 * std::int64_t{m_Padding});
    EndHeader(document, bold);
    return width;
}

void HTMLTableCell::SetAlignment(int* alignment) {
    // The cell's own code first, then the one handed in, else none; a local copy is passed because
    // the content takes a pointer.
    int code = m_Alignment != alignment::kNone ? m_Alignment : alignment ? *alignment : alignment::kNone;
    m_Content.SetAlignment(&code);
}

int HTMLTableCell::GetAttributeWidth() const {
    const auto percent = ReadPercentage(m_WidthText);
    if (!percent) return ReadPixelWidth(m_WidthText);
    // "50%" with a reference width of 8000 gives 4000.
    if (m_ReferenceWidth < 1) return 0;
    return ClampUnits(std::int64_t{*percent} * m_ReferenceWidth / 100);
}

void HTMLTableCell::CapPercentWidth(int& rowSum) {
    const auto percent = ReadPercentage(m_WidthText);
    if (!percent) return;
    // A negative percentage counts as none, so the row's sum only grows.
    int share = std::max(0, *percent);
    // Row sum 70 and this cell 50%: the share becomes 30 and the text "30%", taking the sum to
    // 100, so later percentage cells in the row get 0%. The addition is done in 64 bits so it
    // cannot overflow.
    if (std::int64_t{share} + rowSum > 100) {
        share = std::max(0, 100 - rowSum);
        m_WidthText = std::to_wstring(share) + L"%";
    }
    rowSum += share;
}

void HTMLTableCell::ResetWidth() {
    // Drops this layout's cut and reference width, so the next layout starts from the attribute as
    // written.
    m_WidthText = m_WrittenWidth;
    m_ReferenceWidth = 0;
}

void HTMLTableCell::SetRowHeight(std::uint32_t page, int y) {
    // The height runs from the top on the start page, so on the end page top plus this height
    // gives back y.
    m_EndPage = std::max(m_StartPage, page);
    m_RowHeight = ClampUnits(std::int64_t{y} - m_Rect.top);
}

void HTMLTableCell::DrawCell(Document* document, int border, int spacing) {
    const bool bold = BeginHeader(document);
    const int line = HtmlPixelsToUnits(border);
    document->SetLineBrush(Brush::Black());
    document->SetLineWidth(line);
    const int left = m_Rect.left;
    const int top = m_Rect.top;
    const int right = m_Rect.right;
    // This is the row's y on the end page, not necessarily on the start page.
    const int bottom = ClampUnits(std::int64_t{top} + m_RowHeight);
    // Used as the bottom on every page before the last.
    const int pageBottom = document->GetPageRect().bottom;
    // Background and right line on every page of the cell; the bottom line on its last page.
    for (std::uint32_t page = m_StartPage;; ++page) {
        document->SetCurrentPage(page);
        // Pages after the first are covered from their top.
        const int from = page == m_StartPage ? top : 0;
        const int to = page == m_EndPage ? bottom : pageBottom;
        if (m_Background) document->FillRect(Rect{left, from, right, to}, Brush(*m_Background));
        // Up over the spacing to the line above the cell.
        const int lineFrom = page == m_StartPage ? ClampUnits(std::int64_t{top} - spacing) : 0;
        document->DrawVLine(right, lineFrom, to - lineFrom);
        // Tested at the end, so the loop runs once when the cell is on one page.
        if (page >= m_EndPage) break;
    }
    // Left over the spacing to the line before the cell.
    document->DrawHLine(ClampUnits(std::int64_t{left} - spacing), bottom,
                        ClampUnits(std::int64_t{right} - left + spacing + line));
    // Back to the start page, where the content was laid out.
    document->SetCurrentPage(m_StartPage);

    // Vertical alignment within the row; a row over several pages keeps its content at the top.
    if (m_StartPage == m_EndPage) {
        // The cell's laid-out height, padding included. With top 1000, row height 900 and height
        // 500, bottom alignment puts the content at 1400 and middle at 1200.
        const std::int64_t height = std::int64_t{m_Rect.bottom} - top;
        std::int64_t contentTop = top;
        if (m_VAlign == kVAlignBottom) {
            contentTop = std::int64_t{top} + m_RowHeight - height;
        } else if (m_VAlign != kVAlignTop) {
            contentTop = top + (m_RowHeight - height) / 2;
        }
        // The padding is applied again here because contentTop is the cell's top, not its
        // content's.
        const Rect inside = InsidePadding(Rect{left, ClampUnits(contentTop), right, bottom}, m_Padding);
        m_Content.SetRect(Rect{inside.left, inside.top, inside.right, bottom});
    }
    if (m_Background) {
        // The content draws on the cell's colour; the previous background colour is put back
        // afterwards.
        const COLORREF previous = document->SetBkColor(*m_Background);
        m_Content.Draw(document);
        document->SetBkColor(previous);
    } else {
        m_Content.Draw(document);
    }
    EndHeader(document, bold);
}
