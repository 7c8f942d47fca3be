#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"

namespace platform::mime::detail {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// From `p` at the first character after "=": the value, quoted (with its escapes) or bare up to
// the next ";"; `p` is left on that ";" or at the end.
std::string ReadValue(std::string_view text, std::size_t& p) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    std::string value;
    if (p < text.size() && text[p] == '"') {
        for (++p; p < text.size() && text[p] != '"'; ++p) {
            if (text[p] == '\\' && p + 1 < text.size()) ++p;
            value += text[p];
        }
    } else {
        const std::size_t start = p;
        while (p < text.size() && text[p] != ';') ++p;
        value = Trimmed(text.substr(start, p - start));
    }
    while (p < text.size() && text[p] != ';') ++p;
    return value;
}

}  // namespace

std::optional<std::string> EncodedWordParameter(std::string_view raw, std::string_view name) {
    const std::string text = Unfolded(raw);
    // Past the value itself ("attachment", "application/pdf") to the first parameter.
    std::size_t p = 0;
    for (bool quoted = false; p < text.size() && (quoted || text[p] != ';'); ++p) {
        if (text[p] == '"') quoted = !quoted;
        else if (quoted && text[p] == '\\') ++p;
    }
    const std::string wanted = ToLowerNarrow(name);
    std::optional<std::string> plain;
    bool extended = false;
    while (p < text.size()) {
        ++p;
        const std::size_t keyStart = p;
        while (p < text.size() && text[p] != '=' && text[p] != ';') ++p;
        const std::string key = ToLowerNarrow(Trimmed(std::string_view(text).substr(keyStart, p - keyStart)));
        if (p == text.size() || text[p] == ';') continue;
        ++p;
        std::string value = ReadValue(text, p);
        if (key == wanted) {
            if (!plain) plain = std::move(value);
        } else if (key.size() > wanted.size() && key.starts_with(wanted) && key[wanted.size()] == '*') {
            // RFC 2231 forms ("filename*", "filename*0*") carry no encoded words; GMime reads them.
            extended = true;
        }
    }
    if (extended || !plain || plain->find("=?") == std::string::npos) return std::nullopt;
    return DecodeHeaderText(*plain);
}

}  // namespace platform::mime::detail
