#pragma once
// Pictures of HTML mail from the bytes of an image file: png, jpeg, gif (its first frame), bmp and
// ico, told apart by their first bytes. Anything else, a picture of more than kMaxPixels, and data
// that does not decode are refused; the size is checked from the file's header, before any pixel
// memory is taken.
#include "platform/graphics/Picture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::picture {

enum class PictureFormat { Png, Jpeg, Gif, Bmp, Ico };

inline constexpr std::int64_t kMaxPixels = 25'000'000;

struct LoadedPicture {
    std::shared_ptr<const graphics::Picture> picture;
    // The picture's own size in 0.01 mm, at 96 pixels an inch.
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The format the first bytes announce; nothing for any other data.
std::optional<PictureFormat> DetectPictureFormat(std::string_view bytes);

// 0.01 mm of a length in pixels at 96 pixels an inch, rounded half up.
std::int32_t PixelsToHimetric(std::int32_t pixels);

// The decoded picture; nothing when refused (see above).
std::optional<LoadedPicture> LoadPicture(std::string_view bytes);

}  // namespace platform::picture
