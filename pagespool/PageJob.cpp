#include "PageJob.h"

#include "Failure.h"
#include "platform/print/CupsJob.h"
#include "tavrelpdf/CairoFdStream.h"

#include <cairo-pdf.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pagespool {

namespace {

constexpr double PointsPerHundredthMm = 72.0 / 2540.0;

struct CupsOptionsDeleter {
    int count;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

std::string OptionValue(const std::vector<CupsOption>& options, const std::string& name) {
    for (const auto& [key, value] : options) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

}  // namespace

PageJob::PageJob(const std::string& printer, std::vector<CupsOption> options)
    : options_(std::move(options)) {
    if (!printer.empty()) {
        dest_.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr));
    }
    if (!dest_) {
        throw Failure(UnknownPrinter, "no printer named \"" + printer + "\"");
    }
    info_.reset(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_.get()));
    if (!info_) {
        throw Failure(PrintingFailed, "the printer \"" + printer + "\" does not answer: " +
                                          cupsLastErrorString());
    }
    paper_ = FindPaper();
    output_.Reset(memfd_create("pagespool-job", MFD_CLOEXEC));
    if (!output_) {
        throw Failure(PrintingFailed, std::string("cannot hold the job: ") + std::strerror(errno));
    }
    document_.reset(cairo_pdf_surface_create_for_stream(WriteCairoStreamToFd, CairoFdClosure(output_.Get()),
                                                        paper_.width, paper_.height));
}

PageJob::Paper PageJob::FindPaper() const {
    cups_size_t size{};
    bool found = false;
    const std::string media = OptionValue(options_, "media");
    if (!media.empty()) {
        found = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_.get(), info_.get(), media.c_str(),
                                       CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
        if (!found) {
            // A size the printer does not list: its dimensions from the name, no margins.
            const pwg_media_t* known = pwgMediaForPWG(media.c_str());
            if (known == nullptr) {
                known = pwgMediaForLegacy(media.c_str());
            }
            if (known == nullptr) {
                known = pwgMediaForPPD(media.c_str());
            }
            if (known != nullptr) {
                size = cups_size_t{};
                size.width = known->width;
                size.length = known->length;
                found = true;
            }
        }
    }
    if (!found) {
        found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest_.get(), info_.get(), CUPS_MEDIA_FLAGS_DEFAULT,
                                        &size) != 0;
    }
    if (!found || size.width <= 0 || size.length <= 0) {
        size = cups_size_t{};
        size.width = 21000;  // A4
        size.length = 29700;
    }
    Paper paper{};
    paper.width = size.width * PointsPerHundredthMm;
    paper.height = size.length * PointsPerHundredthMm;
    paper.left = std::max(0, size.left) * PointsPerHundredthMm;
    paper.right = std::max(0, size.right) * PointsPerHundredthMm;
    paper.top = std::max(0, size.top) * PointsPerHundredthMm;
    paper.bottom = std::max(0, size.bottom) * PointsPerHundredthMm;
    if (paper.left + paper.right >= paper.width || paper.top + paper.bottom >= paper.height) {
        paper.left = paper.right = paper.top = paper.bottom = 0;
    }
    return paper;
}

void PageJob::AddPage(const TiffPage& page) {
    const double areaWidth = paper_.width - paper_.left - paper_.right;
    const double areaHeight = paper_.height - paper_.top - paper_.bottom;
    const double scale = std::min(areaWidth / page.width, areaHeight / page.height);
    const double width = page.width * scale;
    const double height = page.height * scale;
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(document_.get()));
    cairo_translate(cr.get(), paper_.left + (areaWidth - width) / 2, paper_.top + (areaHeight - height) / 2);
    cairo_scale(cr.get(), width / cairo_image_surface_get_width(page.image.get()),
                height / cairo_image_surface_get_height(page.image.get()));
    cairo_set_source_surface(cr.get(), page.image.get(), 0, 0);
    cairo_paint(cr.get());
    cairo_show_page(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw Failure(PrintingFailed, std::string("cannot lay out a page: ") +
                                          cairo_status_to_string(cairo_status(cr.get())));
    }
    ++pages_;
}

void PageJob::Print(const std::string& title) {
    cairo_surface_finish(document_.get());
    if (cairo_surface_status(document_.get()) != CAIRO_STATUS_SUCCESS || pages_ == 0) {
        throw Failure(PrintingFailed, "cannot make the print document");
    }
    cups_option_t* raw = nullptr;
    int count = 0;
    for (const auto& [name, value] : options_) {
        count = cupsAddOption(name.c_str(), value.c_str(), count, &raw);
    }
    const std::unique_ptr<cups_option_t, CupsOptionsDeleter> options(raw, CupsOptionsDeleter{count});

    platform::print::CupsJob job(dest_.get(), info_.get());
    const auto fail = [&](const std::string& what) {
        const std::string reason = cupsLastErrorString();
        job.Cancel();
        throw Failure(PrintingFailed, what + ": " + reason);
    };
    if (!job.Create(title.c_str(), count, options.get())) {
        fail(job.Connected() ? "the printer refused the job" : "cannot reach the printing system");
    }
    if (!job.StartDocument(title.c_str(), CUPS_FORMAT_PDF) || !job.WriteFile(output_.Get())) {
        fail("cannot send the document");
    }
    if (!job.Finish()) fail("the printer did not accept the document");
}

}  // namespace pagespool
