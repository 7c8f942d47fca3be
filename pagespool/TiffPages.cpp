#include "TiffPages.h"

#include "Failure.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace pagespool {

namespace {

// Bounds for untrusted files: a page's pixels, any single allocation of the decoder, the pages.
constexpr uint64_t MaxPixels = 100'000'000;
// 512 MiB.
constexpr tmsize_t MaxAllocation = tmsize_t{512} << 20;
// Next throws once its count of pages passes this.
constexpr int MaxPages = 500;

// The decoder's last complaint, for the failure text.
thread_local std::string lastTiffError;

int OnTiffError(TIFF*, void*, const char* module, const char* format, va_list args) {
    char text[512];
    // Texts longer than the buffer are cut. Only the last error of the thread is kept.
    std::vsnprintf(text, sizeof text, format, args);
    lastTiffError = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // warnings are not failures
}

struct TiffOptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

[[noreturn]] void Fail(const std::string& what) {
    // For example "cannot decode a page of the TIFF file (module: text)". The parentheses are left
    // out when the decoder reported nothing.
    throw Failure(ImageUnreadable, what + (lastTiffError.empty() ? "" : " (" + lastTiffError + ")"));
}

// Composes a decoded pixel (A B G R from low to high: R in the lowest byte) over white into the
// CAIRO_FORMAT_RGB24 layout.
uint32_t OverWhite(uint32_t abgr) {
    const uint32_t a = TIFFGetA(abgr);
    // The +127 rounds to nearest. a = 255 keeps c, and a = 0 gives white (255); with a = 128 and c
    // = 0, (32385 + 127) / 255 gives 127.
    const auto mix = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    // RGB24 holds red in bits 16-23, green in 8-15 and blue in 0-7, with the top byte unused.
    return (mix(TIFFGetR(abgr)) << 16) | (mix(TIFFGetG(abgr)) << 8) | mix(TIFFGetB(abgr));
}

}  // namespace

TiffPages::TiffPages(const std::filesystem::path& file) : tiff_(nullptr) {
    // Cleared so that a failure here does not carry an error left on this thread by an earlier
    // file.
    lastTiffError.clear();
    const std::unique_ptr<TIFFOpenOptions, TiffOptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        throw Failure(ImageUnreadable, "out of memory");
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, nullptr);
    tiff_ = TIFFOpenExt(file.c_str(), "r", options.get());
    if (tiff_ == nullptr) {
        Fail("cannot open the TIFF file " + file.string());
    }
}

TiffPages::~TiffPages() {
    if (tiff_ != nullptr) {
        TIFFClose(tiff_);
    }
}

TiffPage TiffPages::Read() {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
        Fail("a page of the TIFF file has no size");
    }
    // The product is taken in 64 bits to avoid overflow. 10000 x 10000 (exactly 100 million)
    // passes, while 20000 x 6000 is over the pixel bound; each side must also be at most 32767.
    if (uint64_t{width} * height > MaxPixels || width > 0x7fff || height > 0x7fff) {
        Fail("a page of the TIFF file is too large (" + std::to_string(width) + " x " +
             std::to_string(height) + " pixels)");
    }
    TiffPage page;
    page.image.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                                static_cast<int>(height)));
    if (cairo_surface_status(page.image.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_stride(page.image.get()) != static_cast<int>(width * 4)) {
        throw Failure(ImageUnreadable, "out of memory for a page of the TIFF file");
    }
    // Cairo must be flushed before its pixels are written directly, and marked dirty afterwards.
    cairo_surface_flush(page.image.get());
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(page.image.get()));
    // With ORIENTATION_TOPLEFT, row 0 is the top row, as cairo expects.
    if (!TIFFReadRGBAImageOriented(tiff_, width, height, pixels, ORIENTATION_TOPLEFT, 0)) {
        Fail("cannot decode a page of the TIFF file");
    }
    for (uint64_t i = 0, n = uint64_t{width} * height; i < n; ++i) {
        pixels[i] = OverWhite(pixels[i]);
    }
    cairo_surface_mark_dirty(page.image.get());

    // Physical size from the resolution, so that pages with unequal resolutions (fax) keep their
    // shape; square pixels when the file gives none.
    float xres = 0;
    float yres = 0;
    if (TIFFGetField(tiff_, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff_, TIFFTAG_YRESOLUTION, &yres) &&
        xres > 0 && yres > 0) {
        // A fax page of 1728 x 1078 pixels at 204 x 98 dpi gives 609.9 x 792 points. Without a
        // resolution, pixels count as points; AddPage scales to fit either way.
        page.width = width / xres * 72.0;
        page.height = height / yres * 72.0;
    } else {
        page.width = width;
        page.height = height;
    }
    return page;
}

bool TiffPages::Next() {
    // Cleared so that a false return with no error means the last page was passed, while one with
    // an error means a damaged page.
    lastTiffError.clear();
    if (!TIFFReadDirectory(tiff_)) {
        if (!lastTiffError.empty()) {
            Fail("a page of the TIFF file is damaged");
        }
        return false;
    }
    // Counts each page moved to, so a file with too many pages fails here before it is decoded.
    if (++pages_ > MaxPages) {
        throw Failure(ImageUnreadable, "the TIFF file has more than " + std::to_string(MaxPages) + " pages");
    }
    return true;
}

}  // namespace pagespool
