#include "platform/picture/PictureLoader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace platform::picture {
namespace {

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

const char* LoaderName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Png: return "png";
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Ico: return "ico";
    }
    return nullptr;
}

bool StartsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// Runs before the loader allocates pixels: a size of 0 makes every loader give up.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer refused) {
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxPixels) {
        *static_cast<bool*>(refused) = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The PNG loader gives the rows it got from a file cut short as a whole picture; a PNG is taken only
// when its chunks run whole up to IEND.
bool PngIsWhole(std::string_view bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
        const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (length > bytes.size() - at - 12) return false;
        const bool end = bytes.substr(at + 4, 4) == "IEND";
        at += 12 + std::size_t{length};
        if (end) return true;
    }
    return false;
}

// The BMP loader buffers a file's headers, as long as the file says they are, before it finds the
// file short; a file of a few bytes naming gigabytes would have them allocated. A BMP is taken only
// when its info header and the start of its pixels lie within it.
bool BmpIsWhole(std::string_view bytes) {
    if (bytes.size() < 18) return false;
    const auto word = [&](std::size_t at) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
        return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    };
    const std::uint64_t pixelsAt = word(10);
    const std::uint64_t headersEnd = std::uint64_t{14} + word(14);
    return pixelsAt <= bytes.size() && headersEnd <= bytes.size();
}

std::uint8_t Premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

std::shared_ptr<const graphics::Picture> ToPicture(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return nullptr;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    if (width <= 0 || height <= 0 || channels < (alpha ? 4 : 3)) return nullptr;
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    auto picture = std::make_shared<graphics::Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t* out = picture->pixels.data();
    for (int y = 0; y < height; ++y) {
        const guchar* p = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += channels) {
            const std::uint8_t a = alpha ? p[3] : 0xFF;
            *out++ = std::uint32_t{a} << 24 | std::uint32_t{Premultiply(p[0], a)} << 16 |
                     std::uint32_t{Premultiply(p[1], a)} << 8 | Premultiply(p[2], a);
        }
    }
    return picture;
}

}  // namespace

std::optional<PictureFormat> DetectPictureFormat(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
    if (StartsWith(bytes, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv)) return PictureFormat::Gif;
    if (StartsWith(bytes, "BM"sv)) return PictureFormat::Bmp;
    if (StartsWith(bytes, "\0\0\1\0"sv)) return PictureFormat::Ico;
    return std::nullopt;
}

std::int32_t PixelsToHimetric(std::int32_t pixels) {
    return static_cast<std::int32_t>((std::int64_t{pixels} * 2540 + 48) / 96);
}

std::optional<LoadedPicture> LoadPicture(std::string_view bytes) {
    const auto format = DetectPictureFormat(bytes);
    if (!format || (*format == PictureFormat::Png && !PngIsWhole(bytes)) ||
        (*format == PictureFormat::Bmp && !BmpIsWhole(bytes))) {
        return std::nullopt;
    }
    const LoaderPtr loader(gdk_pixbuf_loader_new_with_type(LoaderName(*format), nullptr));
    if (!loader) return std::nullopt;
    bool refused = false;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &refused);
    // Errors are asked for so that a loader that gives up says why instead of warning; the reason
    // does not matter here.
    GError* error = nullptr;
    bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    g_clear_error(&error);
    // Closed on every path: a loader finalized open complains.
    written = gdk_pixbuf_loader_close(loader.get(), &error) && written;
    g_clear_error(&error);
    if (!written || refused) return std::nullopt;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (!pixbuf) return std::nullopt;
    auto picture = ToPicture(pixbuf);
    if (!picture) return std::nullopt;
    return LoadedPicture{picture, PixelsToHimetric(picture->width), PixelsToHimetric(picture->height)};
}

}  // namespace platform::picture
