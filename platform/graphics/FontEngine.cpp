#include "platform/graphics/FontEngine.h"

#include "base/Strings.h"
#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/ShapedText.h"
#include "platform/mime/GObjectPtr.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace platform::graphics {
namespace {

using platform::mime::Adopt;
using platform::mime::GObjectPtr;
using platform::mime::Share;

struct PangoFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
    void operator()(PangoAttrList* attributes) const { pango_attr_list_unref(attributes); }
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
template <typename T>
using Owned = std::unique_ptr<T, PangoFree>;

// Windows lists these core fonts; mail asks for them by name. Each counts as installed when
// fontconfig's metric alias leads to the Liberation font made to match it.
constexpr const char* kCoreFamilies[] = {"Times New Roman", "Arial", "Courier New"};

// The widest text measured, 10 m: wider than any paper, and narrow enough that a line's sums of
// widths stay within 32 bits. Drawn, such a text is clipped to its line long before its end, so
// only its first 10 m are drawn (pango's positions, in 1/1024 units, would pass 2^31 at 21 m).
constexpr std::int32_t kWidestMeasured = 1000000;
constexpr std::int64_t kWidestDrawn = std::int64_t{kWidestMeasured} * PANGO_SCALE;

// Where a line passes kWidestDrawn: the byte offset of the glyph that takes it past (none for a
// narrower line), and whether every run up to there, or in the whole line, lies at the base level.
struct WidestCrossing {
    std::optional<std::size_t> offset;
    bool baseLevel = true;
};

WidestCrossing FindWidestCrossing(PangoLayoutLine* line) {
    WidestCrossing crossing;
    std::int64_t x = 0;
    for (GSList* node = line->runs; node; node = node->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(node->data);
        if (run->item->analysis.level != 0) crossing.baseLevel = false;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            x += run->glyphs->glyphs[i].geometry.width;
            if (x > kWidestDrawn) {
                crossing.offset = static_cast<std::size_t>(run->item->offset + run->glyphs->log_clusters[i]);
                return crossing;
            }
        }
    }
    return crossing;
}

// The bytes of a line's text that lie within kWidestDrawn of its start: all of them for any text
// narrower than that.
std::size_t DrawnLength(PangoLayoutLine* line, std::size_t length) {
    return FindWidestCrossing(line).offset.value_or(length);
}

// A text longer than this many bytes is laid out a piece from its start at a time (below).
constexpr std::size_t kFirstPiece = 16 * 1024;

// The length of the text's first `length` bytes or fewer, ending at a character's start.
std::size_t CharacterBoundary(std::string_view utf8, std::size_t length) {
    if (length >= utf8.size()) return utf8.size();
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
    return length;
}

// The direction of a line, as pango's layout takes it from the text: that of its first strong
// character, neutral when it has none. Deprecated for applications, it is the rule the layout
// itself still follows.
PangoDirection BaseDirection(std::string_view utf8) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return pango_find_base_dir(utf8.data(), static_cast<int>(utf8.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Faces are measured at this em to read their tables; the tables do not depend on it.
constexpr double kProbeSize = 1000.0;

// OpenType tables are big-endian.
unsigned ReadU16(const char* data, unsigned length, unsigned offset) {
    if (offset + 2 > length) return 0;
    return (static_cast<unsigned>(static_cast<unsigned char>(data[offset])) << 8) |
           static_cast<unsigned char>(data[offset + 1]);
}
int ReadS16(const char* data, unsigned length, unsigned offset) {
    return static_cast<std::int16_t>(ReadU16(data, length, offset));
}

// The face's vertical metrics in font units.
struct FaceTables {
    double unitsPerEm = 2048;
    double winAscent = 0, winDescent = 0;          // OS/2 usWinAscent, usWinDescent
    double ascender = 0, descender = 0, lineGap = 0;  // hhea (descender negative)
};

FaceTables ReadFaceTables(hb_face_t* face) {
    FaceTables tables;
    tables.unitsPerEm = std::max(1u, hb_face_get_upem(face));
    const Owned<hb_blob_t> hhea(hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a')));
    unsigned length = 0;
    const char* data = hb_blob_get_data(hhea.get(), &length);
    if (data && length >= 10) {
        tables.ascender = ReadS16(data, length, 4);
        tables.descender = ReadS16(data, length, 6);
        tables.lineGap = ReadS16(data, length, 8);
    }
    const Owned<hb_blob_t> os2(hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2')));
    data = hb_blob_get_data(os2.get(), &length);
    if (data && length >= 78) {
        tables.winAscent = ReadU16(data, length, 74);
        tables.winDescent = ReadU16(data, length, 76);
    }
    // A face without OS/2 win metrics: GDI falls back to hhea.
    if (tables.winAscent + tables.winDescent <= 0) {
        tables.winAscent = tables.ascender;
        tables.winDescent = -tables.descender;
    }
    if (tables.winAscent + tables.winDescent <= 0) {
        tables.winAscent = tables.unitsPerEm;
        tables.winDescent = 0;
    }
    return tables;
}

std::string Utf8(std::wstring_view text) { return ToNarrow(text, CP_UTF8); }

// One font map per thread, kept for the thread's life: loading the faces and sorting fontconfig's
// candidates for every font cost more than a short mail's whole layout. Pango's font maps may
// not be shared between threads.
PangoFontMap* ThreadFontMap() {
    thread_local const GObjectPtr<PangoFontMap> fontMap{pango_cairo_font_map_new()};
    return fontMap.get();
}

}  // namespace

// Finds texts by a view of them without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct FontEngine::Impl {
    struct Resolved {
        Owned<PangoFontDescription> description;  // at the em size that gives the cell height
        Owned<PangoAttrList> attributes;
        TextMetrics metrics;
        std::wstring faceFamily;
        std::unordered_map<std::string, std::shared_ptr<const ShapedText>, TextHash, std::equal_to<>> shaped;
    };

    GObjectPtr<PangoFontMap> fontMap{Share(ThreadFontMap())};
    GObjectPtr<PangoContext> context{pango_font_map_create_context(fontMap.get())};
    GObjectPtr<PangoLayout> layout;
    std::map<LogicalFont, Resolved> fonts;
    // Short texts already shaped, per font: words repeat in a mail, every word is measured with
    // the space after it, and each is measured when laid out and shaped again when drawn. All are
    // dropped when there are too many, so they stay small.
    static constexpr std::size_t kMostShaped = 8192;
    static constexpr std::size_t kLongestCachedText = 32;  // bytes of UTF-8
    std::size_t shapedCount = 0;

    Impl() {
        // Unhinted metrics at positions that are not rounded: GDI's widths at the printer's
        // resolution are nearer to the outlines' advances than to anything rounded at 0.01 mm.
        const FontOptionsPtr options(cairo_font_options_create());
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context.get(), options.get());
        pango_context_set_round_glyph_positions(context.get(), FALSE);
        layout = Adopt(pango_layout_new(context.get()));
        // Line breaks in a word are shown as characters, as GDI's extent functions take them.
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    }

    Resolved& Resolve(const LogicalFont& font) {
        if (const auto found = fonts.find(font); found != fonts.end()) return found->second;
        Owned<PangoFontDescription> description(pango_font_description_new());
        // set_family, never a parsed string: "Times New Roman" would lose "Roman" as a style word.
        pango_font_description_set_family(description.get(), Utf8(font.face).c_str());
        pango_font_description_set_weight(description.get(),
                                          static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
        pango_font_description_set_style(description.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(description.get(), kProbeSize * PANGO_SCALE);

        Resolved resolved;
        FaceTables tables;
        const GObjectPtr<PangoFont> probe(pango_font_map_load_font(fontMap.get(), context.get(), description.get()));
        if (probe) {
            tables = ReadFaceTables(hb_font_get_face(pango_font_get_hb_font(probe.get())));
            const Owned<PangoFontDescription> actual(pango_font_describe(probe.get()));
            if (const char* family = pango_font_description_get_family(actual.get())) {
                resolved.faceFamily = ToWide(family, CP_UTF8);
            }
        }

        const double height = std::max(0, font.height);
        const double cell = tables.winAscent + tables.winDescent;
        const double em = height * tables.unitsPerEm / cell;
        pango_font_description_set_absolute_size(description.get(), std::max(1.0, std::round(em * PANGO_SCALE)));

        TextMetrics& metrics = resolved.metrics;
        metrics.tmAscent = static_cast<std::int32_t>(std::lround(tables.winAscent * height / cell));
        metrics.tmDescent = static_cast<std::int32_t>(std::lround(tables.winDescent * height / cell));
        metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
        metrics.tmInternalLeading = std::max(0, metrics.tmHeight - static_cast<std::int32_t>(std::lround(em)));
        const double gap = tables.lineGap - (cell - (tables.ascender - tables.descender));
        metrics.tmExternalLeading =
            std::max(0, static_cast<std::int32_t>(std::lround(gap * em / tables.unitsPerEm)));

        resolved.attributes.reset(pango_attr_list_new());
        pango_attr_list_insert(resolved.attributes.get(),
                               pango_attr_font_features_new("kern 0, liga 0, clig 0, dlig 0, hlig 0, calt 0"));
        if (font.underline) {
            pango_attr_list_insert(resolved.attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        resolved.description = std::move(description);
        return fonts.emplace(font, std::move(resolved)).first->second;
    }

    // The shared layout holding one line of the UTF-8 text in the font.
    PangoLayoutLine* Line(const LogicalFont& font, std::string_view utf8) {
        const Resolved& resolved = Resolve(font);
        pango_layout_set_font_description(layout.get(), resolved.description.get());
        pango_layout_set_attributes(layout.get(), resolved.attributes.get());
        pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
        return pango_layout_get_line_readonly(layout.get(), 0);
    }

    // The text, or the piece from its start that gives the same measure and drawing: pango takes
    // hundreds of bytes per character, so a line of megabytes (a plain-text mail's line is one word)
    // would cost gigabytes for what is clipped after 10 m. Longer pieces are tried while none passes
    // kWidestDrawn in its first half; a piece counts only when everything up to there is laid out
    // left to right at the base level in a left-to-right line, so that no later character can
    // move or change a glyph before that point.
    std::string_view DrawnPiece(const LogicalFont& font, std::string_view text) {
        for (std::size_t size = kFirstPiece; size < text.size(); size *= 4) {
            const std::string_view piece = text.substr(0, CharacterBoundary(text, size));
            // The line's direction is that of its first strong character, which may lie after a
            // piece of digits and punctuation.
            PangoDirection direction = BaseDirection(piece);
            if (direction == PANGO_DIRECTION_NEUTRAL) direction = BaseDirection(text);
            if (direction == PANGO_DIRECTION_RTL) return text;
            const WidestCrossing crossing = FindWidestCrossing(Line(font, piece));
            if (!crossing.baseLevel) return text;
            if (crossing.offset && *crossing.offset <= piece.size() / 2) return piece;
        }
        return text;
    }

    std::shared_ptr<const ShapedText> ShapeUncached(const LogicalFont& font, std::string_view text) {
        auto result = std::make_shared<ShapedText>();
        PangoLayoutLine* line = Line(font, DrawnPiece(font, text));
        result->batchable = !font.underline;
        // Widths are summed in 64 bits: pango's own sums are ints of 1/1024 units, which pass 2^31
        // at 21 m, so a long word would come out narrow or negative.
        std::int64_t x = 0;
        result->runs.reserve(g_slist_length(line->runs));
        for (GSList* node = line->runs; node; node = node->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(node->data);
            const PangoItem* item = run->item;
            const PangoGlyphString* glyphs = run->glyphs;
            const std::int64_t runStart = x;
            for (int i = 0; i < glyphs->num_glyphs; ++i) x += glyphs->glyphs[i].geometry.width;
            // Glyphs past the widest text drawn are never seen (it is clipped long before); their
            // positions would not fit the run's 32-bit ones. Such a text is drawn by Show.
            if (x > kWidestDrawn) result->batchable = false;
            if (!result->batchable) continue;
            ShapedRun& shaped = result->runs.emplace_back();
            shaped.x = static_cast<std::int32_t>(runStart);
            cairo_scaled_font_t* scaled =
                item->analysis.font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)) : nullptr;
            if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS || item->analysis.level % 2 != 0) {
                result->batchable = false;
                continue;
            }
            shaped.font.reset(cairo_scaled_font_reference(scaled));
            shaped.offset = static_cast<std::uint32_t>(item->offset);
            shaped.length = static_cast<std::uint32_t>(item->length);
            // Sized once: a cached word would otherwise keep the room of its vectors' growth.
            shaped.glyphs.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
            shaped.clusters.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
            std::int32_t position = 0;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& glyph = glyphs->glyphs[i];
                if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) result->batchable = false;
                if (glyph.glyph != PANGO_GLYPH_EMPTY) {
                    shaped.glyphs.push_back({glyph.glyph, position + glyph.geometry.x_offset, glyph.geometry.y_offset});
                }
                position += glyph.geometry.width;
            }
            // Clusters left to right: a cluster's glyphs share a character offset, and it holds the
            // characters up to the next cluster's offset.
            for (int start = 0; start < glyphs->num_glyphs;) {
                const int from = start == 0 ? 0 : glyphs->log_clusters[start];
                int end = start + 1;
                while (end < glyphs->num_glyphs && glyphs->log_clusters[end] <= from) ++end;
                int count = 0;
                for (int i = start; i < end; ++i) count += glyphs->glyphs[i].glyph != PANGO_GLYPH_EMPTY ? 1 : 0;
                const int to = end == glyphs->num_glyphs ? item->length : glyphs->log_clusters[end];
                shaped.clusters.push_back({to - from, count});
                start = end;
            }
        }
        if (!result->batchable) result->runs.clear();
        if (x <= kWidestDrawn) {
            // pango's logical width, as every text has always been measured.
            PangoRectangle logical{};
            pango_layout_line_get_extents(line, nullptr, &logical);
            result->width = static_cast<std::int32_t>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE));
        } else {
            result->width = static_cast<std::int32_t>(std::min<std::int64_t>(x / PANGO_SCALE, kWidestMeasured));
        }
        return result;
    }
};

FontEngine::FontEngine() : impl_(std::make_unique<Impl>()) {}
FontEngine::~FontEngine() = default;

namespace {

std::vector<std::wstring> ListFamilies() {
    std::set<std::string> names;
    const Owned<FcPattern> all(FcPatternCreate());
    const Owned<FcObjectSet> wanted(FcObjectSetBuild(FC_FAMILY, nullptr));
    const Owned<FcFontSet> fonts(FcFontList(nullptr, all.get(), wanted.get()));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // A face can carry several family names ("DejaVu Sans" and "DejaVu Sans Condensed").
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            names.insert(reinterpret_cast<const char*>(family));
        }
    }
    std::vector<std::wstring> families;
    for (const auto& name : names) families.push_back(ToWide(name, CP_UTF8));
    for (const char* core : kCoreFamilies) {
        const Owned<FcPattern> pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(core));
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const Owned<FcPattern> match(FcFontMatch(nullptr, pattern.get(), &result));
        FcChar8* family = nullptr;
        if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(family)).starts_with("Liberation ") &&
            !names.contains(core)) {
            families.push_back(ToWide(core, CP_UTF8));
        }
    }
    return families;
}

}  // namespace

std::vector<std::wstring> FontEngine::Families() const {
    // Listed once per thread, like the thread's font map: every print asks, and fontconfig's
    // substitutions for the core names cost more than laying out a short mail.
    thread_local const std::vector<std::wstring> families = ListFamilies();
    return families;
}

std::wstring FontEngine::FaceFamily(const LogicalFont& font) { return impl_->Resolve(font).faceFamily; }

TextMetrics FontEngine::Metrics(const LogicalFont& font) { return impl_->Resolve(font).metrics; }

std::shared_ptr<const ShapedText> FontEngine::Shape(const LogicalFont& font, std::string_view text) {
    if (text.size() > Impl::kLongestCachedText) return impl_->ShapeUncached(font, text);
    auto& cache = impl_->Resolve(font).shaped;
    if (const auto found = cache.find(text); found != cache.end()) return found->second;
    auto shaped = impl_->ShapeUncached(font, text);
    if (impl_->shapedCount >= Impl::kMostShaped) {
        for (auto& [unused, resolved] : impl_->fonts) resolved.shaped.clear();
        impl_->shapedCount = 0;
    }
    cache.emplace(text, shaped);
    ++impl_->shapedCount;
    return shaped;
}

Size FontEngine::Extent(const LogicalFont& font, std::wstring_view text) {
    const std::int32_t height = impl_->Resolve(font).metrics.tmHeight;
    return Size{Shape(font, Utf8(text))->width, height};
}

void FontEngine::Show(cairo_t* cr, const LogicalFont& font, std::string_view text, double x, double baseline) {
    text = impl_->DrawnPiece(font, text);
    PangoLayoutLine* line = impl_->Line(font, text);
    if (const std::size_t drawn = DrawnLength(line, text.size()); drawn < text.size()) {
        line = impl_->Line(font, text.substr(0, drawn));
    }
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
}

int FontEngine::GlyphCount(const LogicalFont& font, std::wstring_view text) {
    int count = 0;
    for (GSList* run = impl_->Line(font, Utf8(text))->runs; run; run = run->next) {
        count += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
    }
    return count;
}

}  // namespace platform::graphics
