#pragma once
// Inside platform/ (and the tests): the drawing call takes a cairo context.
#include "platform/graphics/IFontMetrics.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// cairo's context, declared as cairo.h declares it, so this header shows no outside header.
typedef struct _cairo cairo_t;

namespace platform::graphics {

struct ShapedText;

// Fonts through fontconfig and pango, measured the way GDI measures a font whose height is the
// cell height: the em is height x unitsPerEm / (usWinAscent + usWinDescent) of the face that serves
// the font, and the metrics come from that face's OS/2 and hhea tables, not from pango (which
// reports typographic values). Text is laid out on one line without kerning, ligatures or hinted
// metrics, in 0.01 mm with an identity matrix, so what is measured is what is drawn.
// One engine serves one device on one thread.
class FontEngine : public IFontMetrics {
public:
    FontEngine();
    ~FontEngine() override;
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // Every family fontconfig knows, each value once and sorted, then "Times New Roman", "Arial"
    // and "Courier New" for those whose metric aliases lead to an installed Liberation font.
    std::vector<std::wstring> Families() const;
    // The family of the face that serves the font (for example "Liberation Serif").
    std::wstring FaceFamily(const LogicalFont& font);

    TextMetrics Metrics(const LogicalFont& font) override;
    Size Extent(const LogicalFont& font, std::wstring_view text) override;
    // The UTF-8 text on one line as it is measured and drawn. Short texts are kept once shaped (a
    // bounded number of them), so a word is shaped once for measuring and drawing.
    std::shared_ptr<const ShapedText> Shape(const LogicalFont& font, std::string_view utf8);
    // Draws the UTF-8 text's one line with its baseline starting at (x, baseline) in the user
    // space of `cr` and in cr's current source, through its pango layout.
    void Show(cairo_t* cr, const LogicalFont& font, std::string_view utf8, double x, double baseline);
    // The glyphs one line of the text is shaped into (tests: no ligatures).
    int GlyphCount(const LogicalFont& font, std::wstring_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::graphics
