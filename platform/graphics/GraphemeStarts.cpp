#include "platform/graphics/GraphemeStarts.h"

#include "base/Utf8.h"

#include <pango/pango.h>

#include <climits>

namespace platform::graphics {

std::vector<std::uint32_t> GraphemeStarts(std::wstring_view text) {
    std::vector<std::uint32_t> starts;
    if (text.empty()) return starts;
    // One UTF-8 character for each element of the text, so pango's character positions are the
    // text's indexes; a zero or an unpaired surrogate goes in as U+FFFD.
    std::string utf8;
    utf8.reserve(text.size());
    for (const wchar_t c : text) utf8::Append(utf8, c == 0 ? utf8::kReplacement : static_cast<char32_t>(c));
    if (utf8.size() > static_cast<std::size_t>(INT_MAX) - 1) {
        // Beyond what pango takes: every character counts as one.
        starts.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) starts[i] = static_cast<std::uint32_t>(i);
        return starts;
    }
    std::vector<PangoLogAttr> attributes(text.size() + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, pango_language_get_default(),
                        attributes.data(), static_cast<int>(attributes.size()));
    starts.push_back(0);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (attributes[i].is_cursor_position) starts.push_back(static_cast<std::uint32_t>(i));
    }
    return starts;
}

}  // namespace platform::graphics
