#include "platform/mime/MimeInternal.h"

#include <memory>

namespace platform::mime::detail {
namespace {

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line at `at` without its line end; false when it does not end with LF or CRLF, or holds a
// byte that the parser may treat apart (NUL, a lone CR).
bool NextLine(std::string_view block, std::size_t at, std::string_view& line, std::size_t& next) {
    const std::size_t end = block.find('\n', at);
    if (end == std::string_view::npos) return false;
    line = block.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos) return false;
    next = end + 1;
    return true;
}

// A raw value of printable ASCII and blanks only, unfolded: line ends dropped, blanks at both ends
// trimmed; nothing in it that decoding could change. Empty optional otherwise.
std::optional<std::string> PlainUnfolded(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (const char c : raw) {
        if (c == '\r' || c == '\n') continue;
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::nullopt;
        text.push_back(c);
    }
    if (text.find("=?") != std::string::npos) return std::nullopt;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    text.erase(text.find_last_not_of(" \t") + 1);
    text.erase(0, first);
    return text;
}

std::string DecodedValue(const std::string& raw) {
    if (auto plain = PlainUnfolded(raw)) return std::move(*plain);
    const std::unique_ptr<char, GFree> unfolded(g_mime_utils_header_unfold(raw.c_str()));
    if (!unfolded) return std::string();
    const std::unique_ptr<char, GFree> decoded(g_mime_utils_header_decode_text(ParserOptions(), unfolded.get()));
    return decoded ? std::string(decoded.get()) : std::string();
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> ReadPlainHeaderBlock(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string raw;
    const auto finish = [&] {
        if (!headers.empty()) headers.back().second = DecodedValue(raw);
    };
    std::size_t at = 0;
    std::string_view line;
    std::size_t next = 0;
    while (NextLine(block, at, line, next)) {
        // The raw value keeps the line ends as written, as the parser's does.
        const std::string_view whole = block.substr(at, next - at);
        at = next;
        if (line.empty()) {
            // The empty line must end the block: what follows it is the body's.
            if (headers.empty() || at != block.size()) return std::nullopt;
            finish();
            return headers;
        }
        if (IsBlank(line.front())) {
            if (headers.empty()) return std::nullopt;
            raw.append(whole);
            continue;
        }
        std::size_t colon = 0;
        while (colon < line.size() && IsNameChar(line[colon])) ++colon;
        if (colon == 0 || colon == line.size() || line[colon] != ':') return std::nullopt;
        finish();
        headers.emplace_back(std::string(line.substr(0, colon)), std::string());
        raw.assign(whole.substr(colon + 1));
    }
    return std::nullopt;
}

}  // namespace platform::mime::detail
