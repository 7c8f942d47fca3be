#pragma once
#include "platform/graphics/LogicalFont.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextMetrics.h"

#include <string_view>

namespace platform::graphics {

// How a device measures text: the metrics of a font and the extent of a text in it (see
// ICanvas::GetTextExtent). The product's is FontEngine; tests use fixed ones.
class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    virtual TextMetrics Metrics(const LogicalFont& font) = 0;
    virtual Size Extent(const LogicalFont& font, std::wstring_view text) = 0;
};

}  // namespace platform::graphics
