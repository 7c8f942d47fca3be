#pragma once
#include "platform/graphics/LogicalFont.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::graphics {

// One drawing call of a page as it was made, for playing later (and for comparing: two pages
// drawn alike hold equal commands). Colours are 0x00BBGGRR.
struct TextCommand {
    LogicalFont font;
    std::uint32_t colour = 0;
    std::wstring text;
    Point at;                  // the top-left corner of the text's cell
    std::optional<Rect> clip;  // only for text that passes its rectangle
    bool operator==(const TextCommand&) const = default;
};

struct FillCommand {
    Rect rect;
    std::uint32_t colour = 0;
    bool operator==(const FillCommand&) const = default;
};

struct PictureCommand {
    std::shared_ptr<const Picture> picture;  // shared with whoever drew it, never copied
    Rect rect;
    bool operator==(const PictureCommand& other) const {
        return rect == other.rect &&
               (picture == other.picture || (picture && other.picture && *picture == *other.picture));
    }
};

using DrawCommand = std::variant<TextCommand, FillCommand, PictureCommand>;
using DrawCommands = std::vector<DrawCommand>;

}  // namespace platform::graphics
