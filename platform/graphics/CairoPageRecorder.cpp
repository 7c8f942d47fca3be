/*
 * Records one page's drawing into a cairo recording surface for later replay. Each drawing call
 * starts with Usable, which stops it once an error is stored or the context is gone, and ends with
 * Check, which turns any cairo failure into kDrawingFailed. The first error stored is kept. Close
 * drops the context and hands the unfinished surface to a CairoRecording, after which every
 * drawing call fails with kNoDrawingSurface.
 */
#include "platform/graphics/CairoPageRecorder.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/graphics/CairoRecording.h"

#include <cstring>

namespace platform::graphics {
namespace {

void SetColour(cairo_t* cr, std::uint32_t colour) {
    // Red is the low byte, then green, then blue, each scaled to 0..1; 0x0000FF is pure red.
    cairo_set_source_rgb(cr, static_cast<double>(colour & 0xFF) / 255.0, static_cast<double>((colour >> 8) & 0xFF) / 255.0,
                         static_cast<double>((colour >> 16) & 0xFF) / 255.0);
}

class CairoPageRecorder : public IPageRecorder {
public:
    explicit CairoPageRecorder(std::shared_ptr<FontEngine> fonts)
        : fonts_(std::move(fonts)),
          surface_(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)),
          cr_(cairo_create(surface_.get())) {
        // cairo reports a failed create through the status of the returned objects, which Check
        // records, so such a recorder starts out failed.
        Check();
    }

    std::uint32_t GetError() const override { return error_; }

    TextMetrics GetTextMetrics(const LogicalFont& font) override {
        // After a failure these return empty metrics and sizes without asking the font engine.
        return Usable() ? fonts_->Metrics(font) : TextMetrics{};
    }

    Size GetTextExtent(const LogicalFont& font, std::wstring_view text) override {
        return Usable() ? fonts_->Extent(font, text) : Size{};
    }

    void DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                  const std::optional<Rect>& clip) override {
        if (!Usable()) return;
        cairo_t* cr = cr_.get();
        // save and restore confine the clip and colour to this one text.
        cairo_save(cr);
        if (clip) {
            cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
            cairo_clip(cr);
        }
        SetColour(cr, colour);
        // at is the top of the text, and Show is given the baseline, one ascent lower.
        fonts_->Show(cr, font, text, at.x, at.y + fonts_->Metrics(font).tmAscent);
        cairo_restore(cr);
        Check();
    }

    void FillRect(const Rect& rect, std::uint32_t colour) override {
        if (!Usable()) return;
        SetColour(cr_.get(), colour);
        cairo_rectangle(cr_.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_fill(cr_.get());
        Check();
    }

    void DrawPicture(const Picture& picture, const Rect& rect) override {
        // A picture whose pixel count does not match its size is skipped without storing an error.
        if (!Usable() || picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
            return;
        }
        // A surface of its own: the recording keeps it after the picture is gone.
        const SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
        if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
            error_ = errors::kDrawingFailed;
            return;
        }
        cairo_surface_flush(image.get());
        unsigned char* data = cairo_image_surface_get_data(image.get());
        const int stride = cairo_image_surface_get_stride(image.get());
        // Rows are copied one at a time because cairo's stride may be wider than width times four
        // bytes; a width of 3 copies 12 bytes into each row.
        const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                        picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
                        rowBytes);
        }
        // Flushing before writing into the data and marking it dirty afterwards follows cairo's
        // rules for direct pixel access.
        cairo_surface_mark_dirty(image.get());

        cairo_t* cr = cr_.get();
        cairo_save(cr);
        cairo_translate(cr, rect.left, rect.top);
        // The scale maps pixels onto the rectangle: 100 pixels into a 2000-wide rectangle scale by
        // 20.
        cairo_scale(cr, static_cast<double>(rect.right - rect.left) / picture.width,
                    static_cast<double>(rect.bottom - rect.top) / picture.height);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        Check();
    }

    std::shared_ptr<const IRecording> Close() override {
        if (!Usable()) return nullptr;
        // Not finished: finishing a recording surface throws its commands away.
        cr_.reset();
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
            error_ = errors::kDrawingFailed;
            return nullptr;
        }
        // The surface moves into the recording. With cr_ already reset, Usable fails every later
        // call.
        return std::make_shared<CairoRecording>(std::move(surface_));
    }

private:
    // False once failed or closed; a closed recorder fails every further call.
    bool Usable() {
        // A closed recorder is recognised by its missing context and recorded once as
        // kNoDrawingSurface.
        if (error_ == 0 && !cr_) error_ = errors::kNoDrawingSurface;
        return error_ == 0;
    }
    void Check() {
        if (error_ == 0 && (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS ||
                            cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)) {
            // Both the context and the surface are checked, since either can carry the failure.
            error_ = errors::kDrawingFailed;
        }
    }

    std::shared_ptr<FontEngine> fonts_;
    SurfacePtr surface_;
    CairoPtr cr_;
    std::uint32_t error_ = 0;
};

}  // namespace

// Each call makes a new recorder with its own surface; only the font engine is shared.
std::unique_ptr<IPageRecorder> RecordCairoPage(std::shared_ptr<FontEngine> fonts) {
    return std::make_unique<CairoPageRecorder>(std::move(fonts));
}

}  // namespace platform::graphics
