#include "platform/mime/MimeInternal.h"

namespace platform::mime::detail {
namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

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

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A raw value of printable ASCII and blanks only, unfolded: blanks and line ends at both ends
// trimmed, line ends inside dropped; nothing in it that decoding could change. Empty optional
// otherwise.
std::optional<std::string> PlainUnfolded(std::string_view raw) {
    while (!raw.empty() && IsLineBlank(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && IsLineBlank(raw.back())) raw.remove_suffix(1);
    bool folded = false;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r' || byte == '\n') folded = true;
        else if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::nullopt;
    }
    std::string text = folded ? Unfolded(raw) : std::string(raw);
    if (text.find("=?") != std::string::npos) return std::nullopt;
    return text;
}

std::string DecodedValue(std::string_view name, std::string_view rawValue) {
    if (auto plain = PlainUnfolded(rawValue)) return std::move(*plain);
    return DecodeHeaderValue(rawValue, IsAddressHeader(name));
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> ReadPlainHeaderBlock(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> headers;
    // The raw value of the last header: from after its colon to the end of its last line, line
    // ends as written, as the parser keeps it.
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
    const auto finish = [&] {
        if (!headers.empty()) headers.back().second = DecodedValue(headers.back().first, block.substr(valueStart, valueEnd - valueStart));
    };
    std::size_t at = 0;
    std::string_view line;
    std::size_t next = 0;
    while (NextLine(block, at, line, next)) {
        const std::size_t lineStart = at;
        at = next;
        if (line.empty()) {
            // The empty line must end the block: what follows it is the body's.
            if (headers.empty() || at != block.size()) return std::nullopt;
            finish();
            return headers;
        }
        if (IsBlank(line.front())) {
            if (headers.empty()) return std::nullopt;
            valueEnd = next;
            continue;
        }
        std::size_t colon = 0;
        while (colon < line.size() && IsNameChar(line[colon])) ++colon;
        if (colon == 0 || colon == line.size() || line[colon] != ':') return std::nullopt;
        finish();
        headers.emplace_back(std::string(line.substr(0, colon)), std::string());
        valueStart = lineStart + colon + 1;
        valueEnd = next;
    }
    return std::nullopt;
}

}  // namespace platform::mime::detail
