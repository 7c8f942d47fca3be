/*
 * Prints recorded pages as a PDF. Start opens the sink and creates a cairo PDF surface that
 * streams through WriteToSink. PlayPage paints a DisplayList, EndPage emits the page, and End
 * finishes the surface before closing the sink. Each step checks cairo's status and keeps only the
 * first failure in error_; after that, WriteToSink refuses further bytes. A job destroyed
 * unfinished sets discard_, so cairo's last writes are refused and the sink discards the document.
 */
#include "platform/graphics/PdfJob.h"

#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/graphics/CairoPainter.h"
#include "platform/graphics/CairoPtr.h"
#include "platform/graphics/DisplayList.h"

#include <cairo-pdf.h>

#include <optional>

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

    Result<void> Start(std::wstring_view title) override {
        if (auto opened = sink_->Open(title); !opened) return Fail(opened.GetError());
        surface_.reset(cairo_pdf_surface_create_for_stream(&PdfJob::WriteToSink, this, paper_.width * kPointsPerUnit,
                                                           paper_.height * kPointsPerUnit));
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, ToNarrow(title, CP_UTF8).c_str());
        cr_.reset(cairo_create(surface_.get()));
        // cairo reports failed creation through the status of the objects it returns, and Check
        // reads that status.
        return Check();
    }

    Result<void> StartPage() override { return cr_ ? Check() : Fail(DrawingFailed()); }

    Result<void> PlayPage(const IRecording& page, Point origin) override {
        // Only DisplayList recordings can be played; any other IRecording fails the job.
        const auto* list = dynamic_cast<const DisplayList*>(&page);
        if (!cr_ || !list) return Fail(DrawingFailed());
        cairo_t* cr = cr_.get();
        cairo_save(cr);
        // Scaling first makes the translation, like the recording, count in 0.01 mm.
        cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
        cairo_translate(cr, origin.x, origin.y);
        PaintCommands(cr, *fonts_, list->Commands());
        // Restoring drops this page's transform so the next page starts from points again.
        cairo_restore(cr);
        return Check();
    }

    Result<void> EndPage() override {
        if (!cr_) return Fail(DrawingFailed());
        cairo_show_page(cr_.get());
        return Check();
    }

    Result<void> End() override {
        if (!cr_) return Fail(DrawingFailed());
        // Clearing cr_ makes later calls fail. Finishing writes the rest of the PDF through
        // WriteToSink, and Check then reports a sink failure kept in error_.
        cr_.reset();
        cairo_surface_finish(surface_.get());
        if (auto finished = Check(); !finished) return finished;
        surface_.reset();
        if (auto closed = sink_->Close(); !closed) return Fail(closed.GetError());
        return {};
    }

private:
    static cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
        auto* job = static_cast<PdfJob*>(closure);
        // Once discarding or failed, cairo gets a write error for every chunk, so nothing more
        // reaches the sink.
        if (job->discard_ || job->error_) return CAIRO_STATUS_WRITE_ERROR;
        if (auto written = job->sink_->Write(data, length); !written) {
            job->error_ = written.GetError();
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    static Error DrawingFailed(cairo_status_t status = CAIRO_STATUS_SUCCESS) {
        Error error = SystemError(errors::kDrawingFailed);
        // cairo's description is appended only when a real cairo status caused the failure.
        if (status != CAIRO_STATUS_SUCCESS) error.text += std::string(" (") + cairo_status_to_string(status) + ")";
        return error;
    }

    // The first failure stays: the sink's own when writing failed, else cairo's.
    Result<void> Fail(Error error) {
        if (!error_) error_ = std::move(error);
        return *error_;
    }
    Result<void> Check() {
        if (error_) return *error_;
        // The context's status is checked before the surface's.
        if (cr_ && cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) return Fail(DrawingFailed(cairo_status(cr_.get())));
        if (surface_ && cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
            return Fail(DrawingFailed(cairo_surface_status(surface_.get())));
        }
        return {};
    }

    PageSetup paper_;
    std::shared_ptr<FontEngine> fonts_;
    std::unique_ptr<IDocumentSink> sink_;
    SurfacePtr surface_;  // after sink_: destroying it may still write
    CairoPtr cr_;
    std::optional<Error> error_;
    bool discard_ = false;
};

}  // namespace

std::unique_ptr<IPrintJob> MakePdfJob(const PageSetup& paper, std::shared_ptr<FontEngine> fonts,
                                      std::unique_ptr<IDocumentSink> sink) {
    return std::make_unique<PdfJob>(paper, std::move(fonts), std::move(sink));
}

}  // namespace platform::graphics
