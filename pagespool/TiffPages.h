#pragma once
#include <cairo.h>
#include <tiffio.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pagespool {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// One page of a TIFF file as an opaque image and its size on paper in points (only the ratio of
// the two matters when the page is fitted to the paper).
struct TiffPage {
    Surface image;
    double width = 0;
    double height = 0;
};

// The pages of a TIFF file, read one at a time. Any damage throws Failure.
class TiffPages {
public:
    explicit TiffPages(const std::filesystem::path& file);
    ~TiffPages();
    TiffPages(const TiffPages&) = delete;
    TiffPages& operator=(const TiffPages&) = delete;

    // The current page; then Next moves to the following one, false after the last.
    TiffPage Read();
    bool Next();

private:
    TIFF* tiff_;
    int pages_ = 1;
};

}  // namespace pagespool
