/*
 * Add turns each shaped run into absolute cairo glyphs, UTF-8 and clusters and appends them while
 * the face and colour stay the same. Flush draws everything held in one cairo_show_text_glyphs
 * call.
 */
#include "platform/graphics/GlyphBatch.h"

#include "platform/graphics/SourceColour.h"

#include <pango/pango.h>

namespace platform::graphics {

void GlyphBatch::Add(cairo_t* cr, const ShapedText& text, std::string_view utf8, std::uint32_t colour, double x,
                     double baseline) {
    // Through the current point, as pango starts a line: cairo keeps it in fixed point, and the
    // glyphs should not move by its rounding.
    cairo_move_to(cr, x, baseline);
    // Reads back the rounded point so the glyphs share pango's origin. The path is cleared next so
    // that point lingers nowhere.
    cairo_get_current_point(cr, &x, &baseline);
    cairo_new_path(cr);
    for (const ShapedRun& run : text.runs) {
        // One cairo call takes one font and one source, so a change draws what is held first. The
        // held font keeps its own reference.
        if (run.font.get() != font_.get() || colour != colour_) {
            Flush(cr);
            font_.reset(cairo_scaled_font_reference(run.font.get()));
            colour_ = colour;
        }
        const double start = x + static_cast<double>(run.x) / PANGO_SCALE;
        for (const ShapedRun::Glyph& glyph : run.glyphs) {
            // Positions are in pango units. With PANGO_SCALE 1024, a run at 10240 starts 10 user
            // units right of x.
            glyphs_.push_back({glyph.index, start + static_cast<double>(glyph.x) / PANGO_SCALE,
                               glyph.y == 0 ? baseline : baseline + static_cast<double>(glyph.y) / PANGO_SCALE});
        }
        // Each run's clusters count bytes of its own slice, so appending slices in run order keeps
        // text and clusters matched.
        utf8_ += utf8.substr(run.offset, run.length);
        clusters_.insert(clusters_.end(), run.clusters.begin(), run.clusters.end());
    }
}

void GlyphBatch::Flush(cairo_t* cr) {
    if (glyphs_.empty() && utf8_.empty()) return;
    cairo_save(cr);
    SetSourceColour(cr, colour_);
    cairo_set_scaled_font(cr, font_.get());
    cairo_show_text_glyphs(cr, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    cairo_restore(cr);
    glyphs_.clear();
    utf8_.clear();
    clusters_.clear();
}

}  // namespace platform::graphics
