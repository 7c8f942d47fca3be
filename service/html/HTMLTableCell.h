#pragma once
#include "base/Strings.h"
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/HTMLBlockContainer.h"
#include "service/html/IHTMLContainer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A td or th cell. Its content is a block container of its own, so a cell can hold lines, rules,
// images and further tables. A th cell is bold (restoring the bold it found) and centred unless it
// has an alignment of its own. The table measures the cell and places it; the row draws it.
class HTMLTableCell : public IHTMLContainer {
public:
    // rowspan is held within 1 to 65534 and colspan within 1 to 1000 (absent, 0 or unreadable: 1).
    HTMLTableCell(const HTMLAttributes& attributes, bool closing, bool header);

    // Moves the content with the cell, so a nested table moves whole.
    void SetRect(const platform::graphics::Rect& rect) override;
    // The content laid out in the area (the cell's columns, from the row's top) within the cell
    // padding; the cell takes the area's width and its content's height with the padding.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    // Nothing: the row draws its cells with DrawCell.
    void Draw(Document*) override {}
    // The content's with the padding on both sides.
    int GetMinWidth(Document* document) override;
    // The width attribute when it gives one, else the content's with the padding on both sides.
    int GetMaxWidth(Document* document, int pageHeight) override;
    // Hands down its own code, or the row's when it has none.
    void SetAlignment(int* alignment) override;

    void AddChild(std::shared_ptr<HTMLNode> child) override { m_Content.AddChild(std::move(child)); }
    std::shared_ptr<HTMLNode>& GetChild(unsigned index) override { return m_Content.GetChild(index); }
    std::size_t GetChildCount() const override { return m_Content.GetChildCount(); }
    HTMLBlockContainer& GetContent() { return m_Content; }

    // The width attribute in page units: pixels, or a percentage of the reference width (0 while
    // there is none). Unreadable or absent: 0.
    int GetAttributeWidth() const;
    // The table's cell padding, in page units.
    void SetPadding(int padding) { m_Padding = padding; }
    int GetPadding() const { return m_Padding; }
    // For a table with a width attribute: what a percentage width refers to in this layout.
    void SetReferenceWidth(int width) { m_ReferenceWidth = width; }
    // Cuts a percentage width so the row's percentages add up to at most 100, and adds it to the
    // row's sum. "50.5%" counts as 50. The cut holds for this layout only.
    void CapPercentWidth(int& rowSum);
    // Back to the width as written, before a new layout.
    void ResetWidth();

    // The row (or, for a cell spanning rows, the last of its rows) ends at y on `page`.
    void SetRowHeight(std::uint32_t page, int y);
    // Background, right and bottom border lines on every page of the cell, then the content,
    // aligned vertically in the row when the row is on one page. The lines reach over the spacing
    // (page units) above and left of the cell, to the lines of the cells before it.
    void DrawCell(Document* document, int border, int spacing);

    int GetRowSpan() const { return m_RowSpan; }
    int GetColSpan() const { return m_ColSpan; }
    int GetRowHeight() const { return m_RowHeight; }
    const std::wstring& GetWidthText() const { return m_WidthText; }
    // Nothing when no background is painted.
    std::optional<COLORREF> GetBackground() const { return m_Background; }
    // A cell without a bgcolor of its own that reads as a colour takes its row's, else its table's.
    // When none of them has one, that of the cell its table stands in (white outside any cell);
    // nothing is painted when those written do not read.
    void InheritBackground(const std::optional<std::wstring>& row, const std::optional<std::wstring>& table,
                           const HTMLTableCell* enclosing);
    int GetVAlign() const { return m_VAlign; }
    int GetAlignment() const { return m_Alignment; }
    bool IsHeader() const { return m_Header; }

private:
    // Sets bold for a th cell; gives back the bold it found.
    bool BeginHeader(Document* document);
    void EndHeader(Document* document, bool bold);

    HTMLBlockContainer m_Content;
    int m_RowSpan;
    int m_ColSpan;
    int m_RowHeight = 0;
    int m_ReferenceWidth = 0;
    int m_Padding = 0;
    std::wstring m_WrittenWidth;  // the attribute as written
    std::wstring m_WidthText;     // the same, or the percentage cut for this layout
    std::optional<COLORREF> m_Background;
    bool m_HasBackground;  // a bgcolor attribute of its own, readable or not
    int m_VAlign;
    int m_Alignment;
    bool m_Header;
    std::uint32_t m_StartPage = 0;
    std::uint32_t m_EndPage = 0;
};
