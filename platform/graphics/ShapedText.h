#pragma once
// Inside platform/ only.
#include "platform/graphics/CairoPtr.h"

#include <cstdint>
#include <vector>

namespace platform::graphics {

// One run of a shaped text: glyphs of one face in one direction, as pango laid them out.
struct ShapedRun {
    ScaledFontPtr font;
    std::int32_t x = 0;  // where the run starts, in pango units from the text's start
    // The run's characters: bytes of the text's UTF-8.
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    struct Glyph {
        std::uint32_t index = 0;
        std::int32_t x = 0;  // offset from the run's start, pango units
        std::int32_t y = 0;  // from the baseline, pango units
    };
    std::vector<Glyph> glyphs;                    // empty glyphs left out
    std::vector<cairo_text_cluster_t> clusters;  // characters to glyphs, so the PDF keeps the text
};

// A text shaped once, for measuring and for drawing (many are kept: each is sized to fit). `batchable`: every run can go out through
// cairo_show_text_glyphs as it is (left to right, no box for a missing glyph, nothing for the
// renderer to add such as an underline); otherwise the text is drawn through its pango layout.
struct ShapedText {
    std::int32_t width = 0;  // logical width, 0.01 mm
    bool batchable = true;
    std::vector<ShapedRun> runs;
};

}  // namespace platform::graphics
