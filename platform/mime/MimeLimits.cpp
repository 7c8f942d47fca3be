#include "platform/mime/MimeInternal.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace platform::mime::detail {
namespace {

constexpr std::size_t kMaxBoundaries = 4096;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every boundary parameter value written anywhere in the text (up to a limit of distinct ones).
std::unordered_set<std::string> DeclaredBoundaries(std::string_view raw) {
    static constexpr std::string_view kName = "boundary";
    std::unordered_set<std::string> boundaries;
    // ASCII case folding inline: the name is all letters, and a locale call per byte of the
    // message was the larger part of the parse.
    const auto equal = [](char a, char b) { return (a | 0x20) == b; };
    auto at = raw.begin();
    while (boundaries.size() < kMaxBoundaries) {
        at = std::search(at, raw.end(), kName.begin(), kName.end(), equal);
        if (at == raw.end()) break;
        at += static_cast<std::ptrdiff_t>(kName.size());
        auto p = at;
        while (p != raw.end() && IsSpace(*p)) ++p;
        if (p == raw.end() || *p != '=') continue;
        ++p;
        while (p != raw.end() && IsSpace(*p)) ++p;
        std::string value;
        if (p != raw.end() && *p == '"') {
            for (++p; p != raw.end() && *p != '"' && *p != '\r' && *p != '\n'; ++p) value.push_back(*p);
        } else {
            for (; p != raw.end() && !IsSpace(*p) && *p != ';'; ++p) value.push_back(*p);
        }
        if (!value.empty()) boundaries.insert(std::move(value));
        at = p;
    }
    return boundaries;
}

}  // namespace

PartLimit PartLimitCut(std::string_view raw, std::size_t maxDelimiters) {
    PartLimit limit;
    const auto boundaries = DeclaredBoundaries(raw);
    if (boundaries.empty()) return limit;
    std::size_t delimiters = 0;
    for (std::size_t line = 0; line < raw.size();) {
        std::size_t end = raw.find('\n', line);
        if (end == std::string_view::npos) end = raw.size();
        if (raw.compare(line, 2, "--") == 0) {
            std::string_view rest = raw.substr(line + 2, end - line - 2);
            while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
            // A delimiter that is not a closing one begins a part.
            const bool opening = boundaries.contains(std::string(rest));
            const bool match =
                opening || (rest.ends_with("--") && boundaries.contains(std::string(rest.substr(0, rest.size() - 2))));
            if (match && ++delimiters > maxDelimiters && limit.cut == std::string_view::npos) limit.cut = line;
            if (opening && limit.cut != std::string_view::npos) ++limit.partsLeftOut;
        }
        line = end + 1;
    }
    return limit;
}

}  // namespace platform::mime::detail
