#pragma once
#include "platform/graphics/LogicalFont.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextMetrics.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::graphics {

// Drawing on one page and measuring text, in 0.01 mm with y growing downwards. It keeps no state:
// every call names its font and colour. Colours are 0x00BBGGRR (red in the low byte).
//
// Failures are sticky: GetError gives 0 while every call so far succeeded, else the error code of
// the first failure (platform::errors); from then on drawing calls do nothing and measuring calls
// give zeros.
class ICanvas {
public:
    virtual ~ICanvas() = default;

    virtual std::uint32_t GetError() const = 0;

    virtual TextMetrics GetTextMetrics(const LogicalFont& font) = 0;
    // cx: the sum of the advance widths of the text on one line (no kerning, no ligatures, spaces
    // counted, nothing wrapped, "&" and line breaks are characters like any other); cy: tmHeight.
    virtual Size GetTextExtent(const LogicalFont& font, std::wstring_view text) = 0;
    // The text exactly as given on one line, its cell's top-left corner at `at`, so the baseline
    // lies tmAscent below at.y; clipped to `clip` when one is given.
    virtual void DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                          const std::optional<Rect>& clip) = 0;
    // Fills the rectangle (also one given right-to-left or bottom-to-top) with a solid colour.
    virtual void FillRect(const Rect& rect, std::uint32_t colour) = 0;
    // The whole picture, upright, scaled into the rectangle.
    virtual void DrawPicture(const std::shared_ptr<const Picture>& picture, const Rect& rect) = 0;
};

}  // namespace platform::graphics
