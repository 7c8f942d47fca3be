/*
 * Makes an hr node from its attributes and keeps the width, align and size values as strings until
 * they are needed. Layout reserves a text line plus the rule's thickness below the given area.
 * Draw, which relies on the rectangle that Layout stored, turns the width into page units, picks
 * the left edge from the alignment, and then draws a frame or fills a bar. The thickness is read
 * from the size string each time it is asked for.
 */
#include "service/html/HTMLHorizontalRule.h"

#include "common/Brush.h"
#include "service/print/Document.h"
#include "service/html/HtmlPixelsToUnits.h"

#include <algorithm>
#include <memory>

namespace {

// An attribute that is present keeps its value as written, even when that value is empty; the
// default is used only when the attribute is missing.
std::wstring RuleAttributeOr(const HTMLAttributes& attributes, const wchar_t* name, const wchar_t* absent) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::wstring(absent) : found->second;
}

// The pen of a shaded rule: 0.34 mm, square ends, black. Filling ignores it; it is selected only so
// the page's selections stay as the drawing asks for them.
const PenHandle& RulePen() {
    // A function-local static, so the pen is made on the first call and every rule shares it after
    // that.
    static const PenHandle pen = std::make_shared<const Pen>(Pen{0x10100, 34, 0});
    return pen;
}

}  // namespace

// Width is not lower-cased because only its digits and a "%" are read. Noshade counts whenever the
// attribute is present, whatever its value.
HTMLHorizontalRule::HTMLHorizontalRule(const HTMLAttributes& attributes)
    : m_RuleWidth(RuleAttributeOr(attributes, L"width", L"100%")),
      m_RuleAlign(ToLower(RuleAttributeOr(attributes, L"align", L"left"))),
      m_Size(ToLower(RuleAttributeOr(attributes, L"size", L"2"))),
      m_NoShade(attributes.contains(L"noshade")) {}

int HTMLHorizontalRule::GetThickness() const { return HtmlPixelsToUnits(ReadLeadingNumber(m_Size)); }

Rect HTMLHorizontalRule::Layout(Document* document, const Rect* area, int, int) {
    m_Rect = *area;
    // Top, left and right stay as in the area. For example, bottom 1000, text height 400 and
    // thickness 50 give a bottom of 1450.
    m_Rect.bottom += document->GetTextHeight() + GetThickness();
    return m_Rect;
}

void HTMLHorizontalRule::Draw(Document* document) {
    const int y1 = m_Rect.top + document->GetTextHeight() / 2;
    const int y2 = y1 + GetThickness();
    // Taken in 64 bits so that right minus left cannot overflow for extreme rectangles.
    const std::int64_t space = std::int64_t{m_Rect.right} - m_Rect.left;
    std::int64_t width = 0;
    if (const auto percent = m_RuleWidth.find(L'%'); percent != std::wstring::npos) {
        // Only the digits before the "%" count. For example, "50%" of a 16000-wide rectangle gives
        // 50 * 16000 / 100 = 8000.
        width = ReadLeadingNumber(std::wstring_view(m_RuleWidth).substr(0, percent)) * space / 100;
    } else {
        width = HtmlPixelsToUnits(ReadLeadingNumber(m_RuleWidth));
    }
    // Held within reach of the rectangle, so the corners below stay in range for any attribute.
    width = std::clamp<std::int64_t>(width, -(std::int64_t{1} << 30), std::int64_t{1} << 30);
    std::int64_t x1 = m_Rect.left;
    if (m_RuleAlign == L"right") {
        // Any align value other than right or centre, including "left" and unknown words, keeps
        // the rule at the left edge.
        x1 = m_Rect.right - width;
    } else if (m_RuleAlign == L"center" || m_RuleAlign == L"centre") {
        // For example, space 16000 and width 8000 give a left edge 4000 past the rectangle's left.
        x1 = m_Rect.left + (space - width) / 2;
    }
    const Rect bar{static_cast<int>(x1), y1, static_cast<int>(x1 + width), y2};
    if (!m_NoShade && ReadLeadingNumber(m_Size) != 1) {
        // The previous selection is put back after the frame, so drawing that follows sees the
        // page as it was.
        const GdiObject previous = document->SelectObject(RulePen());
        document->DrawFrame(bar);
        document->SelectObject(previous);
    } else {
        document->FillRect(bar, Brush::Black());
    }
}
