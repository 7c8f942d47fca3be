/*
 * Prints page images as one CUPS job. The constructor finds the destination, takes the paper and
 * job options from ChooseQueuePaper, converts the paper to points, and opens a PDF surface that
 * streams into an anonymous memory file. AddPage draws each image fitted into the printable area
 * as one PDF page. Print finishes the PDF and sends it through a created, started, written and
 * finished job. Print comes once, after the pages, since finishing the surface ends the document.
 */
#include "PageJob.h"

#include "Failure.h"
#include "base/SystemErrorText.h"
#include "platform/print/CupsJob.h"
#include "platform/print/QueuePaper.h"
#include "tavrelpdf/CairoFdStream.h"

#include <cairo-pdf.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pagespool {

namespace {

// 72 points to the inch over 2540 hundredths of a millimetre to the inch: 21000 (210 mm) is about
// 595.3 points.
constexpr double PointsPerHundredthMm = 72.0 / 2540.0;

// The count is the one the options array was built with, so the free matches it.
struct CupsOptionsDeleter {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

PageJob::PageJob(const std::string& printer, const std::vector<CupsOption>& stored) {
    auto found = platform::print::CupsDestination::Find(printer);
    if (!found) {
        const platform::Error& error = found.GetError();
        // Only a printer that was not found maps to UnknownPrinter; every other lookup error maps
        // to PrintingFailed.
        throw Failure(error.code == platform::errors::kPrinterNotFound ? UnknownPrinter : PrintingFailed, error.text);
    }
    destination_ = std::move(*found);
    // The same paper, margins and options as the body of the message on this printer.
    auto chosen = platform::print::ChooseQueuePaper(destination_->Dest(), destination_->Info(), stored);
    options_ = std::move(chosen.jobOptions);
    const auto points = [](std::int32_t hundredthsMm) { return hundredthsMm * PointsPerHundredthMm; };
    paper_ = Paper{points(chosen.paper.width), points(chosen.paper.height), points(chosen.paper.left),
                   points(chosen.paper.top),   points(chosen.paper.right),  points(chosen.paper.bottom)};
    // An in-memory file with no name, closed across exec, holds the PDF until Print.
    output_.Reset(memfd_create("pagespool-job", MFD_CLOEXEC));
    if (!output_) {
        throw Failure(PrintingFailed, std::string("cannot hold the job: ") + std::strerror(errno));
    }
    document_.reset(cairo_pdf_surface_create_for_stream(WriteCairoStreamToFd, CairoFdClosure(output_.Get()),
                                                        paper_.width, paper_.height));
}

void PageJob::AddPage(const TiffPage& page) {
    const double areaWidth = paper_.width - paper_.left - paper_.right;
    const double areaHeight = paper_.height - paper_.top - paper_.bottom;
    // The smaller ratio fits the whole page. A4 (595 x 842) with 18-point margins leaves 559 x
    // 806; a page of 1728 x 2200 points gives min(0.3235, 0.3664) = 0.3235, so it is drawn 559 x
    // 711.7 and moved down by (806 - 711.7) / 2, about 47.
    const double scale = std::min(areaWidth / page.width, areaHeight / page.height);
    const double width = page.width * scale;
    const double height = page.height * scale;
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(document_.get()));
    cairo_translate(cr.get(), paper_.left + (areaWidth - width) / 2, paper_.top + (areaHeight - height) / 2);
    // The image's pixels are stretched to the page's size in points, so pixels with unequal
    // resolutions come out with the page's true shape.
    cairo_scale(cr.get(), width / cairo_image_surface_get_width(page.image.get()),
                height / cairo_image_surface_get_height(page.image.get()));
    cairo_set_source_surface(cr.get(), page.image.get(), 0, 0);
    cairo_paint(cr.get());
    cairo_show_page(cr.get());
    // A drawing error shows in the context's status, checked once after the page is ended.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw Failure(PrintingFailed, std::string("cannot lay out a page: ") +
                                          cairo_status_to_string(cairo_status(cr.get())));
    }
    ++pages_;
}

void PageJob::Print(const std::string& title) {
    cairo_surface_finish(document_.get());
    // A document with no pages fails here rather than being sent empty.
    if (cairo_surface_status(document_.get()) != CAIRO_STATUS_SUCCESS || pages_ == 0) {
        throw Failure(PrintingFailed, "cannot make the print document");
    }
    cups_option_t* raw = nullptr;
    int count = 0;
    for (const auto& [name, value] : options_) {
        // cupsAddOption may reallocate raw and returns the new count.
        count = cupsAddOption(name.c_str(), value.c_str(), count, &raw);
    }
    // Owned from here on, so the array is freed on every exit, including a throw from fail.
    const std::unique_ptr<cups_option_t, CupsOptionsDeleter> options(raw, CupsOptionsDeleter{count});

    platform::print::CupsJob job(destination_->Dest());
    const auto fail = [&](const std::string& what) {
        // The reason is read before Cancel, and each failure after this point cancels the job
        // before throwing.
        const std::string reason = job.Reason();
        job.Cancel();
        throw Failure(PrintingFailed, what + ": " + reason);
    };
    if (!job.Create()) {
        fail(job.Connected() ? "the printer refused the job" : "cannot reach the printing system");
    }
    // The file is written only when the document was started.
    if (!job.StartDocument(title.c_str(), CUPS_FORMAT_PDF, count, options.get()) || !job.WriteFile(output_.Get())) {
        fail("cannot send the document");
    }
    if (!job.Finish()) fail("the printer did not accept the document");
}

}  // namespace pagespool
