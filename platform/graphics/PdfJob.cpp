#include "platform/graphics/PdfJob.h"

#include "common/Strings.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/CairoPainter.h"
#include "platform/graphics/DisplayList.h"

#include <cairo-pdf.h>

namespace platform::graphics {
namespace {

constexpr double kPointsPerUnit = 72.0 / 2540.0;

class PdfJob : public IPrintJob {
public:
    PdfJob(const PageSetup& paper, std::shared_ptr<FontEngine> fonts, std::unique_ptr<IDocumentSink> sink)
        : paper_(paper), fonts_(std::move(fonts)), sink_(std::move(sink)) {}

    ~PdfJob() override {
        // Unfinished: whatever cairo still writes while it is destroyed is dropped with the sink.
        discard_ = true;
        cr_.reset();
        surface_.reset();
    }

    std::uint32_t Start(std::wstring_view title) override {
        if (const std::uint32_t error = sink_->Open(title)) return Fail(error);
        surface_.reset(cairo_pdf_surface_create_for_stream(&PdfJob::WriteToSink, this, paper_.width * kPointsPerUnit,
                                                           paper_.height * kPointsPerUnit));
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, ToNarrow(title, CP_UTF8).c_str());
        cr_.reset(cairo_create(surface_.get()));
        return Check();
    }

    std::uint32_t StartPage() override { return cr_ ? Check() : Fail(errors::kDrawingFailed); }

    std::uint32_t PlayPage(const IRecording& page, Point origin) override {
        const auto* list = dynamic_cast<const DisplayList*>(&page);
        if (!cr_ || !list) return Fail(errors::kDrawingFailed);
        cairo_t* cr = cr_.get();
        cairo_save(cr);
        cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
        cairo_translate(cr, origin.x, origin.y);
        PaintCommands(cr, *fonts_, list->Commands());
        cairo_restore(cr);
        return Check();
    }

    std::uint32_t EndPage() override {
        if (!cr_) return Fail(errors::kDrawingFailed);
        cairo_show_page(cr_.get());
        return Check();
    }

    std::uint32_t End() override {
        if (!cr_) return Fail(errors::kDrawingFailed);
        cr_.reset();
        cairo_surface_finish(surface_.get());
        if (const std::uint32_t error = Check()) return error;
        surface_.reset();
        return Fail(sink_->Close());
    }

private:
    static cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
        auto* job = static_cast<PdfJob*>(closure);
        if (job->discard_ || job->error_ != 0) return CAIRO_STATUS_WRITE_ERROR;
        if (const std::uint32_t error = job->sink_->Write(data, length)) {
            job->error_ = error;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    // The first failure stays: the sink's own code when writing failed, else cairo's.
    std::uint32_t Fail(std::uint32_t error) {
        if (error_ == 0) error_ = error;
        return error_;
    }
    std::uint32_t Check() {
        if (error_ != 0) return error_;
        if ((cr_ && cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) ||
            (surface_ && cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)) {
            error_ = errors::kDrawingFailed;
        }
        return error_;
    }

    PageSetup paper_;
    std::shared_ptr<FontEngine> fonts_;
    std::unique_ptr<IDocumentSink> sink_;
    SurfacePtr surface_;  // after sink_: destroying it may still write
    CairoPtr cr_;
    std::uint32_t error_ = 0;
    bool discard_ = false;
};

}  // namespace

std::unique_ptr<IPrintJob> MakePdfJob(const PageSetup& paper, std::shared_ptr<FontEngine> fonts,
                                      std::unique_ptr<IDocumentSink> sink) {
    return std::make_unique<PdfJob>(paper, std::move(fonts), std::move(sink));
}

}  // namespace platform::graphics
