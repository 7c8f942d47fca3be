// libFuzzer entry point: the bytes of an image file of HTML mail, as an inline part or a download.
#include "platform/picture/PictureLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto loaded = platform::picture::LoadPicture(std::string_view(reinterpret_cast<const char*>(data), size));
    // A taken picture is whole: as many pixels as its size says.
    if (loaded && loaded->picture->pixels.size() !=
                      static_cast<std::size_t>(loaded->picture->width) * static_cast<std::size_t>(loaded->picture->height)) {
        __builtin_trap();
    }
    return 0;
}
