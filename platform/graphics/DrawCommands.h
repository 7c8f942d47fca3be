#pragma once
#include "platform/graphics/DrawCommand.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::graphics {

// A page's drawing commands in the order they were made. A page of a long mail holds thousands
// of words and every page of a job stays recorded until the job is played, so the commands are
// packed: each is a small fixed record, the texts of the page share one UTF-8 buffer, and a run of
// texts in one font shares the font. Reading gives the commands as values (DrawCommand); Visit
// plays them without copying.
class DrawCommands {
public:
    using value_type = DrawCommand;
    using size_type = std::size_t;

    DrawCommands() = default;
    DrawCommands(std::initializer_list<DrawCommand> commands);
    template <std::input_iterator Iterator>
        requires(!std::convertible_to<Iterator, DrawCommand>)
    DrawCommands(Iterator first, Iterator last) {
        for (; first != last; ++first) push_back(*first);
    }

    void push_back(const DrawCommand& command);
    // The recorder's forms, which make no command value. The text is kept as UTF-8 up to its
    // first NUL, as the fonts are given it.
    void AddText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                 const std::optional<Rect>& clip);
    void AddFill(const Rect& rect, std::uint32_t colour);
    void AddPicture(std::shared_ptr<const Picture> picture, const Rect& rect);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    DrawCommand operator[](std::size_t index) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = DrawCommand;
        using difference_type = std::ptrdiff_t;
        using reference = DrawCommand;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const DrawCommands* list, std::size_t index) : list_(list), index_(index) {}
        DrawCommand operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        const_iterator operator+(difference_type n) const {
            return {list_, static_cast<std::size_t>(static_cast<difference_type>(index_) + n)};
        }
        difference_type operator-(const const_iterator& other) const {
            return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        const DrawCommands* list_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }

    // Calls `visitor` with each command in order: a TextCommandView, a FillCommand or a
    // PictureCommand.
    template <class Visitor>
    void Visit(Visitor&& visitor) const;

    bool operator==(const DrawCommands& other) const;

private:
    // A command as a page keeps it, 20 bytes. `tag`: the kind in its top two bits, below them the
    // index of the text's style, the fill's colour or the picture. Text: a, b the cell's corner,
    // c, d the text's offset and length in texts_; a clipped text's rectangle is in clips_ under
    // the command's index. Fill and picture: a-d the rectangle.
    enum Kind : std::uint32_t { kText = 0, kClippedText = 1, kFill = 2, kPicture = 3 };
    static constexpr std::uint32_t kKindShift = 30;
    static constexpr std::uint32_t kIndexMask = (1u << kKindShift) - 1;
    struct Entry {
        std::uint32_t tag = 0;
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        Kind GetKind() const { return static_cast<Kind>(tag >> kKindShift); }
        std::uint32_t Index() const { return tag & kIndexMask; }
    };
    // Texts in a row share a font and colour.
    struct TextStyle {
        std::uint32_t font = 0;  // in fonts_
        std::uint32_t colour = 0;
    };

    void Add(Kind kind, std::size_t index, const Rect& rect);
    std::uint32_t FontIndex(const LogicalFont& font);
    std::uint32_t FontIndex(const std::shared_ptr<const LogicalFont>& font);
    void AddText(std::uint32_t font, std::uint32_t colour, std::string_view utf8, Point at,
                 const std::optional<Rect>& clip);
    TextCommandView TextAt(const Entry& entry, const Rect* clip) const {
        const TextStyle& style = styles_[entry.Index()];
        return TextCommandView{*fonts_[style.font], style.colour,
                               std::string_view(texts_).substr(static_cast<std::uint32_t>(entry.c),
                                                               static_cast<std::uint32_t>(entry.d)),
                               Point{entry.a, entry.b}, clip};
    }
    const Rect* ClipAt(std::size_t index) const;
    static Rect RectOf(const Entry& entry) { return Rect{entry.a, entry.b, entry.c, entry.d}; }

    std::deque<Entry> entries_;  // grows in blocks, never copied into a block twice its size
    std::string texts_;
    std::vector<std::shared_ptr<const LogicalFont>> fonts_;
    std::vector<TextStyle> styles_;
    std::vector<std::uint32_t> fillColours_;
    std::vector<std::pair<std::size_t, Rect>> clips_;  // by command index, ascending
    std::vector<std::shared_ptr<const Picture>> pictures_;
};

template <class Visitor>
void DrawCommands::Visit(Visitor&& visitor) const {
    auto clip = clips_.begin();
    for (const Entry& entry : entries_) {
        switch (entry.GetKind()) {
        case kText: visitor(TextAt(entry, nullptr)); break;
        case kClippedText: visitor(TextAt(entry, &(clip++)->second)); break;
        case kFill: visitor(FillCommand{RectOf(entry), fillColours_[entry.Index()]}); break;
        case kPicture: visitor(PictureCommand{pictures_[entry.Index()], RectOf(entry)}); break;
        }
    }
}

}  // namespace platform::graphics
