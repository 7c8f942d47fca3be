#pragma once
#include "platform/graphics/LogicalFont.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::graphics {

// One drawing call of a page as it was made, for playing later (and for comparing: two pages
// drawn alike hold equal commands). Colours are 0x00BBGGRR. A page keeps its commands packed
// (DrawCommands); these are the values it gives and takes.
struct TextCommand {
    TextCommand(std::shared_ptr<const LogicalFont> font, std::uint32_t colour, std::string text, Point at,
                std::optional<Rect> clip)
        : font(std::move(font)), text(std::move(text)), at(at), clip(clip), colour(colour) {}
    TextCommand(LogicalFont font, std::uint32_t colour, std::string text, Point at, std::optional<Rect> clip)
        : TextCommand(std::make_shared<const LogicalFont>(std::move(font)), colour, std::move(text), at, clip) {}

    std::shared_ptr<const LogicalFont> font;
    std::string text;          // UTF-8, as the fonts take it
    Point at;                  // the top-left corner of the text's cell
    std::optional<Rect> clip;  // only for text that passes its rectangle
    std::uint32_t colour = 0;

    bool operator==(const TextCommand& other) const {
        return (font == other.font || (font && other.font && *font == *other.font)) && text == other.text &&
               at == other.at && clip == other.clip && colour == other.colour;
    }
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

// A text command as its page holds it, for playing without copying: valid while the page is.
struct TextCommandView {
    const LogicalFont& font;
    std::uint32_t colour;
    std::string_view text;  // UTF-8
    Point at;
    const Rect* clip;  // null when the text is not clipped
};

}  // namespace platform::graphics
