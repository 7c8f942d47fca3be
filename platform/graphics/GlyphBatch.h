#pragma once
// Inside platform/ only.
#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/ShapedText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

// Gathers texts drawn one after another in one face and colour into one cairo call. A PDF surface
// weighs each call of a page against the page's others when the page ends, so a page of words
// drawn one call each costs time growing with the square of their number. The glyphs land where
// pango would have put them.
class GlyphBatch {
public:
    // Adds a batchable text, shaped from `utf8`, whose line starts at (x, baseline) in cr's user
    // space; draws what was gathered first when the face or colour changes.
    void Add(cairo_t* cr, const ShapedText& text, std::string_view utf8, std::uint32_t colour, double x,
             double baseline);
    // Draws what was gathered. Needed before anything else is drawn on cr, and at the end.
    void Flush(cairo_t* cr);

private:
    ScaledFontPtr font_;
    std::uint32_t colour_ = 0;
    std::vector<cairo_glyph_t> glyphs_;
    std::string utf8_;
    std::vector<cairo_text_cluster_t> clusters_;
};

}  // namespace platform::graphics
