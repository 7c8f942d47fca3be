/*
 * Packs drawing commands into fixed Entry records plus side tables, and rebuilds command values
 * from them when read. Each add appends an Entry whose tag holds the kind above an index into
 * styles, fill colours or pictures. A font, style or colour equal to the last one stored reuses
 * that slot, so only adjacent repeats share. Clipped texts also store their rectangle in clips_
 * under the entry's index.
 */
#include "platform/graphics/DrawCommands.h"

#include "base/Strings.h"

#include <algorithm>

namespace platform::graphics {

DrawCommands::DrawCommands(std::initializer_list<DrawCommand> commands) {
    for (const DrawCommand& command : commands) push_back(command);
}

std::uint32_t DrawCommands::FontIndex(const LogicalFont& font) {
    // Compares only with the last font: A, B, A stores A twice.
    if (fonts_.empty() || *fonts_.back() != font) fonts_.push_back(std::make_shared<const LogicalFont>(font));
    return static_cast<std::uint32_t>(fonts_.size() - 1);
}

std::uint32_t DrawCommands::FontIndex(const std::shared_ptr<const LogicalFont>& font) {
    if (fonts_.empty() || (fonts_.back() != font && *fonts_.back() != *font)) fonts_.push_back(font);
    return static_cast<std::uint32_t>(fonts_.size() - 1);
}

void DrawCommands::Add(Kind kind, std::size_t index, const Rect& rect) {
    // The index must stay below 2^30, the width left under the two kind bits.
    entries_.push_back(Entry{(static_cast<std::uint32_t>(kind) << kKindShift) | static_cast<std::uint32_t>(index),
                             rect.left, rect.top, rect.right, rect.bottom});
}

void DrawCommands::AddText(std::uint32_t font, std::uint32_t colour, std::string_view utf8, Point at,
                           const std::optional<Rect>& clip) {
    if (styles_.empty() || styles_.back().font != font || styles_.back().colour != colour) {
        styles_.push_back(TextStyle{font, colour});
    }
    // Stored before Add appends, so entries_.size() is this command's index. Because entries only
    // append, clips_ stays ascending.
    if (clip) clips_.emplace_back(entries_.size(), *clip);
    // Text reuses the rectangle fields. With texts_ already 12 bytes long, adding "hi" gives c=12
    // and d=2.
    Add(clip ? kClippedText : kText, styles_.size() - 1,
        Rect{at.x, at.y, static_cast<std::int32_t>(texts_.size()), static_cast<std::int32_t>(utf8.size())});
    texts_ += utf8;
}

void DrawCommands::AddText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                           const std::optional<Rect>& clip) {
    AddText(FontIndex(font), colour, ToNarrow(text, CP_UTF8), at, clip);
}

void DrawCommands::AddFill(const Rect& rect, std::uint32_t colour) {
    if (fillColours_.empty() || fillColours_.back() != colour) fillColours_.push_back(colour);
    Add(kFill, fillColours_.size() - 1, rect);
}

void DrawCommands::AddPicture(std::shared_ptr<const Picture> picture, const Rect& rect) {
    pictures_.push_back(std::move(picture));
    Add(kPicture, pictures_.size() - 1, rect);
}

void DrawCommands::push_back(const DrawCommand& command) {
    if (const auto* text = std::get_if<TextCommand>(&command)) {
        AddText(FontIndex(text->font), text->colour, text->text, text->at, text->clip);
    } else if (const auto* fill = std::get_if<FillCommand>(&command)) {
        AddFill(fill->rect, fill->colour);
    } else {
        const auto& picture = std::get<PictureCommand>(command);
        AddPicture(picture.picture, picture.rect);
    }
}

const Rect* DrawCommands::ClipAt(std::size_t index) const {
    // A binary search that relies on clips_ being ascending; unclipped text gets null.
    const auto found = std::lower_bound(clips_.begin(), clips_.end(), index,
                                        [](const auto& clip, std::size_t at) { return clip.first < at; });
    return found != clips_.end() && found->first == index ? &found->second : nullptr;
}

DrawCommand DrawCommands::operator[](std::size_t index) const {
    const Entry& entry = entries_.at(index);
    switch (entry.GetKind()) {
    case kText:
    case kClippedText: {
        const TextCommandView text = TextAt(entry, ClipAt(index));
        return TextCommand{fonts_[styles_[entry.Index()].font], text.colour, std::string(text.text), text.at,
                           text.clip ? std::optional<Rect>(*text.clip) : std::nullopt};
    }
    case kFill: return FillCommand{RectOf(entry), fillColours_[entry.Index()]};
    // kPicture falls to the return after the switch; the two tag bits allow only these four kinds.
    case kPicture: break;
    }
    return PictureCommand{pictures_[entry.Index()], RectOf(entry)};
}

bool DrawCommands::operator==(const DrawCommands& other) const {
    // Compares decoded values, so lists with different font sharing or text offsets are equal when
    // their commands match.
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        if ((*this)[i] != other[i]) return false;
    }
    return true;
}

}  // namespace platform::graphics
