/*
 * Draws text, fills, pictures and frames on one canvas while keeping the per-context state: the
 * selected font and pen, and the text and background colours. Each operation first gets the canvas
 * through Surface, which throws when the canvas is absent. After the canvas call, ThrowOnFailure
 * checks the canvas's error, and both checks carry the same number. Font and pen start as shared
 * static objects until SelectObject replaces one.
 */
#include "service/print/StandardDeviceContext.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"

#include <cerrno>

namespace {

constexpr wchar_t kContextSource[] = L"dc";
// Frame bars, 0.34 mm.
constexpr int kFrameBar = 34;

const PenHandle& StockPen() {
    static const PenHandle pen = std::make_shared<const Pen>();
    return pen;
}

}  // namespace

StandardDeviceContext::StandardDeviceContext() : m_Font(DefaultFont()), m_Pen(StockPen()) {}

StandardDeviceContext::StandardDeviceContext(std::unique_ptr<platform::graphics::ICanvas> dc)
    : m_DC(std::move(dc)), m_Font(DefaultFont()), m_Pen(StockPen()) {}

StandardDeviceContext::~StandardDeviceContext() = default;

const FontHandle& StandardDeviceContext::DefaultFont() {
    static const FontHandle font =
        std::make_shared<const platform::graphics::LogicalFont>(platform::graphics::LogicalFont{L"Times New Roman", 350});
    return font;
}

platform::graphics::ICanvas& StandardDeviceContext::Surface(std::uint32_t line) {
    if (!m_DC) throw Exception(platform::errors::kNoDrawingSurface, line, kContextSource);
    return *m_DC;
}

void StandardDeviceContext::ThrowOnFailure(std::uint32_t line) {
    if (const std::uint32_t error = Surface(line).GetError()) throw Exception(error, line, kContextSource);
}

Size StandardDeviceContext::GetTextExtent(const std::wstring& text) {
    const Size size = Surface(29).GetTextExtent(*m_Font, text);
    ThrowOnFailure(29);
    return size;
}

TextMetrics StandardDeviceContext::GetTextMetrics() {
    const TextMetrics metrics = Surface(40).GetTextMetrics(*m_Font);
    ThrowOnFailure(40);
    return metrics;
}

int StandardDeviceContext::DrawText(const std::wstring& text, const Rect& rect, unsigned format) {
    platform::graphics::ICanvas& surface = Surface(52);
    // The surface is checked before the empty test, so empty text still throws without a surface;
    // with one, nothing is drawn and the height is 0.
    if (text.empty()) return 0;
    const TextMetrics metrics = surface.GetTextMetrics(*m_Font);
    const Size extent = surface.GetTextExtent(*m_Font, text);
    // Clipping only text that passes its rectangle keeps the rest (descenders, italic overhangs)
    // whole.
    std::optional<Rect> clip;
    // Example: text 1200 wide in a rectangle 1000 wide is clipped to the rectangle, while text 800
    // wide whose tmHeight fits the height is drawn unclipped.
    if ((format & DT_NOCLIP) == 0 &&
        (extent.cx > rect.right - rect.left || metrics.tmHeight > rect.bottom - rect.top)) {
        clip = rect;
    }
    surface.DrawText(*m_Font, m_TextColour, text, {rect.left, rect.top}, clip);
    ThrowOnFailure(52);
    return metrics.tmHeight;
}

void StandardDeviceContext::FillRect(const Rect& rect, const Brush& brush) {
    Surface(126).FillRect(rect, brush.GetColour());
    ThrowOnFailure(126);
}

void StandardDeviceContext::DrawPicture(const PicturePtr& picture, const Rect& rect, int /*width*/, int /*height*/) {
    // The whole picture is drawn, so its own size only names the source rectangle.
    Surface(67).DrawPicture(picture, rect);
    ThrowOnFailure(67);
}

void StandardDeviceContext::DrawFrame(const Rect& rect) {
    // Left and top bars are black, right and bottom bars gray. The top bar stops before the right
    // bar and the bottom bar starts after the left one, so the top-right corner is gray and the
    // bottom-left one black. For {0, 0, 1000, 500} the top bar spans 0 to 966 and the bottom bar
    // 34 to 1000.
    const auto [l, t, r, b] = rect;
    // Through FillRect of this object, so that a document draws the bars on its current page.
    FillRect({l, t, l + kFrameBar, b}, Brush::Black());
    FillRect({r - kFrameBar, t, r, b}, Brush::Gray());
    FillRect({l, t, r - kFrameBar, t + kFrameBar}, Brush::Black());
    FillRect({l + kFrameBar, b - kFrameBar, r, b}, Brush::Gray());
}

int StandardDeviceContext::GetDeviceCaps(int index) {
    // 2540 per inch on both axes is 100 units per millimetre, the unit kFrameBar counts in.
    return index == LOGPIXELSX || index == LOGPIXELSY ? 2540 : 0;
}

GdiObject StandardDeviceContext::SelectObject(const GdiObject& object) {
    // Called only for its throw: without a surface nothing is selected.
    Surface(77);
    if (!object) throw Exception(static_cast<std::uint32_t>(EINVAL), 77, kContextSource);
    GdiObject previous;
    // Any object that carries no font is taken as a pen.
    if (object.GetFont()) {
        previous = m_Font;
        m_Font = object.GetFont();
    } else {
        previous = m_Pen;
        m_Pen = object.GetPen();
    }
    ThrowOnFailure(77);
    return previous;
}

COLORREF StandardDeviceContext::SetBkColor(const COLORREF& colour) {
    const COLORREF previous = m_BkColour;
    m_BkColour = colour;
    // The colour is stored before the check, so when the check throws the new colour stays set.
    ThrowOnFailure(100);
    return previous;
}

COLORREF StandardDeviceContext::SetTextColor(COLORREF colour) {
    const COLORREF previous = m_TextColour;
    m_TextColour = colour;
    ThrowOnFailure(88);
    return previous;
}

int StandardDeviceContext::GetTextHeight() {
    const TextMetrics metrics = Surface(191).GetTextMetrics(*m_Font);
    ThrowOnFailure(191);
    return metrics.tmHeight;
}
