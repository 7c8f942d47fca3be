/*
 * Opens a PDF with poppler and either reports its page count or renders a page range into a PDF
 * stream of fixed paper size on an output descriptor. Results go to the `report` descriptor as "ok
 * ..." or "error CODE" lines, with one "." per rendered page. Open maps poppler and GLib errors to
 * TavrelPdfError codes. RenderPages asks PlacePage for each page's rotation, scale and offset and
 * applies them as cairo transforms.
 */
#include "Render.h"

#include "CairoFdStream.h"
#include "Isolated.h"
#include "TavrelPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace tavrelpdf {

namespace {

// These deleters let unique_ptr release GLib and cairo objects on every early return.
struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};

using Document = std::unique_ptr<PopplerDocument, GObjectDeleter>;
using Page = std::unique_ptr<PopplerPage, GObjectDeleter>;

// Writes "error CODE\n" and returns 1, so callers can return its result directly.
int Fail(int report, int code) {
    WriteReport(report, "error " + std::to_string(code) + "\n");
    return 1;
}

// Opens the document; on failure reports the error code and returns null.
Document Open(const std::string& path, const std::string& password, int report) {
    GError* rawError = nullptr;
    std::unique_ptr<gchar, GFreeDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, &rawError));
    if (!uri) {
        std::unique_ptr<GError, ErrorDeleter> error(rawError);
        Fail(report, TavrelPdfErrorOpenFile);
        return nullptr;
    }
    Document document(poppler_document_new_from_file(uri.get(), password.c_str(), &rawError));
    // Takes ownership of any error the second call set; rawError is still null here because the
    // first call succeeded.
    std::unique_ptr<GError, ErrorDeleter> error(rawError);
    if (!document) {
        int code = TavrelPdfErrorDamaged;
        // Encrypted maps to Password, and a GLib file error or poppler open-file error maps to
        // OpenFile. Every other failure, including one with no GError, stays Damaged.
        if (error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED) {
            code = TavrelPdfErrorPassword;
        } else if (error && (error->domain == G_FILE_ERROR ||
                             (error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_OPEN_FILE))) {
            code = TavrelPdfErrorOpenFile;
        }
        Fail(report, code);
    }
    return document;
}

}  // namespace

PagePlacement PlacePage(double pageWidth, double pageHeight, const PaperSize& paper,
                        const PageLayout& layout) {
    PagePlacement placement;
    // Rotates only when neither page nor paper is square and their orientations differ. For
    // example, an 842x595 landscape page on 595.28x841.89 portrait paper sets rotate, so width=595
    // and height=842.
    if (layout.autoRotateCenter && pageWidth != pageHeight && paper.width != paper.height) {
        placement.rotate = (pageWidth > pageHeight) != (paper.width > paper.height);
    }
    const double width = placement.rotate ? pageHeight : pageWidth;
    const double height = placement.rotate ? pageWidth : pageHeight;
    // A zero or negative page size leaves the scale at 1.0, as ScaleNone does. For a 612x792 page
    // on A4, fit = min(0.9727, 1.063) = 0.9727, which ShrinkOnly also keeps because it is below 1.
    if (width > 0 && height > 0) {
        const double fit = std::min(paper.width / width, paper.height / height);
        if (layout.scaling == TavrelPdfScaleFit) {
            placement.scale = fit;
        } else if (layout.scaling == TavrelPdfScaleShrinkOnly) {
            placement.scale = std::min(1.0, fit);
        }
    }
    // Without autoRotateCenter the page sits at the paper's top-left corner. With it, the 612x792
    // example gets x≈0 and y=(841.89-770.36)/2≈35.8.
    if (layout.autoRotateCenter) {
        placement.x = (paper.width - width * placement.scale) / 2;
        placement.y = (paper.height - height * placement.scale) / 2;
    }
    return placement;
}

int ReportPageCount(const std::string& path, const std::string& password, int report) {
    const Document document = Open(path, password, report);
    if (!document) {
        return 1;
    }
    WriteReport(report, "ok " + std::to_string(poppler_document_get_n_pages(document.get())) + "\n");
    return 0;
}

int RenderPages(const std::string& path, const std::string& password, int first, int last,
                const PaperSize& paper, const PageLayout& layout, const std::string& title,
                int output, int report) {
    const Document document = Open(path, password, report);
    if (!document) {
        return 1;
    }
    // first and last are 1-based; the page index passed to poppler is number - 1.
    if (first < 1 || last < first || last > poppler_document_get_n_pages(document.get())) {
        return Fail(report, TavrelPdfErrorPageRange);
    }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(WriteCairoStreamToFd, CairoFdClosure(output), paper.width, paper.height));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    for (int number = first; number <= last; ++number) {
        Page page(poppler_document_get_page(document.get(), number - 1));
        if (!page) {
            return Fail(report, TavrelPdfErrorRender);
        }
        double width = 0;
        double height = 0;
        poppler_page_get_size(page.get(), &width, &height);
        const PagePlacement placement = PlacePage(width, height, paper, layout);
        // save/restore keeps each page's transform and clip from accumulating onto the next page.
        cairo_save(cr.get());
        cairo_translate(cr.get(), placement.x, placement.y);
        cairo_scale(cr.get(), placement.scale, placement.scale);
        if (placement.rotate) {
            // A quarter turn maps page point (x,y) to (height-y, x), so the rotated page fills a
            // box `height` wide and `width` tall from the origin.
            cairo_translate(cr.get(), height, 0);
            cairo_rotate(cr.get(), M_PI / 2);
        }
        // The clip is the page's own box in page units, so drawing outside its size does not reach
        // the paper.
        cairo_rectangle(cr.get(), 0, 0, width, height);
        cairo_clip(cr.get());
        poppler_page_render_for_printing(page.get(), cr.get());
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
        // Stops at the first page whose drawing left the context in an error state.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            return Fail(report, TavrelPdfErrorRender);
        }
        WriteReport(report, ".");
    }
    // The context is destroyed before the surface is finished. Finishing flushes the remaining PDF
    // data to the stream, so write errors may only show up in the status check after it.
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return Fail(report, TavrelPdfErrorRender);
    }
    WriteReport(report, "ok\n");
    return 0;
}

}  // namespace tavrelpdf
