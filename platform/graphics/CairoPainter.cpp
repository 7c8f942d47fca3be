/*
 * Replays recorded drawing commands onto a cairo context. PaintCommands visits each command in
 * order. Unclipped text whose shaping is batchable is gathered into a GlyphBatch. Any other
 * command first flushes the batch and then paints on its own, so commands keep their stacking
 * order, and a final flush draws any text left over.
 */
#include "platform/graphics/CairoPainter.h"

#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/GlyphBatch.h"
#include "platform/graphics/SourceColour.h"

#include <cstring>
#include <type_traits>

namespace platform::graphics {
namespace {

void Paint(cairo_t* cr, FontEngine& fonts, const TextCommandView& text) {
    cairo_save(cr);
    if (text.clip) {
        const Rect& clip = *text.clip;
        cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        cairo_clip(cr);
    }
    SetSourceColour(cr, text.colour);
    // The command's y is the top of the text, and the baseline passed to Show is one ascent below
    // it.
    fonts.Show(cr, text.font, text.text, text.at.x, text.at.y + fonts.Metrics(text.font).tmAscent);
    cairo_restore(cr);
}

void Paint(cairo_t* cr, FontEngine&, const FillCommand& fill) {
    SetSourceColour(cr, fill.colour);
    cairo_rectangle(cr, fill.rect.left, fill.rect.top, fill.rect.right - fill.rect.left, fill.rect.bottom - fill.rect.top);
    cairo_fill(cr);
}

void Paint(cairo_t* cr, FontEngine&, const PictureCommand& command) {
    const Picture& picture = *command.picture;
    const Rect& rect = command.rect;
    // An empty rectangle shows nothing; scaling into it would break the context's matrix.
    if (rect.right <= rect.left || rect.bottom <= rect.top || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        return;
    }
    const SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        // Out of memory: the context takes the failure, so the job reports it.
        cairo_set_source_surface(cr, image.get(), 0, 0);
        return;
    }
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                    rowBytes);
    }
    cairo_surface_mark_dirty(image.get());

    cairo_save(cr);
    cairo_translate(cr, rect.left, rect.top);
    cairo_scale(cr, static_cast<double>(rect.right - rect.left) / picture.width,
                static_cast<double>(rect.bottom - rect.top) / picture.height);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // Edge pixels are not blended with the transparent outside when the picture is scaled.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // The fill covers only the picture's own rectangle in the scaled space, so the padded source
    // stays within the target rectangle.
    cairo_rectangle(cr, 0, 0, picture.width, picture.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void PaintCommands(cairo_t* cr, FontEngine& fonts, const DrawCommands& commands) {
    GlyphBatch batch;
    commands.Visit([&](const auto& command) {
        if constexpr (std::is_same_v<std::decay_t<decltype(command)>, TextCommandView>) {
            if (!command.clip) {
                // Clipped text always goes through Paint, which applies the clip; of the rest,
                // only batchable shapings join the batch.
                const auto shaped = fonts.Shape(command.font, command.text);
                if (shaped->batchable) {
                    batch.Add(cr, *shaped, command.text, command.colour, command.at.x,
                              command.at.y + fonts.Metrics(command.font).tmAscent);
                    return;
                }
            }
        }
        // Flushing first keeps earlier batched text beneath whatever this command draws.
        batch.Flush(cr);
        Paint(cr, fonts, command);
    });
    // Text batched by the last commands is drawn here.
    batch.Flush(cr);
}

}  // namespace platform::graphics
