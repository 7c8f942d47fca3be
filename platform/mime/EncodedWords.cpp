#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"

#include <algorithm>
#include <optional>

namespace platform::mime::detail {
namespace {

bool IsLineSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// "_" is a space; "=" and two hexadecimal digits a byte; any other "=" stays as written.
std::string DecodeQ(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            bytes += ' ';
            continue;
        }
        if (c == '=' && i + 2 < text.size()) {
            const auto high = ReadHexDigit(text[i + 1]);
            const auto low = ReadHexDigit(text[i + 2]);
            if (high && low) {
                bytes += static_cast<char>(*high * 16 + *low);
                i += 2;
                continue;
            }
        }
        bytes += c;
    }
    return bytes;
}

// Each quantum on its own: padding ends one, and the text may go on with the next, as writers that
// join encoded pieces leave it. Blanks are skipped; any other character outside the alphabet makes
// the word no encoded word.
std::optional<std::string> DecodeB(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (IsBlank(c)) continue;
        if (c == '=') {
            // Whole bytes of a quantum cut short; a lone sextet holds none.
            if (count >= 2) bytes += static_cast<char>(bits >> (6 * count - 8));
            if (count == 3) bytes += static_cast<char>(bits >> 2);
            bits = 0;
            count = 0;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            bytes += static_cast<char>(bits >> 16);
            bytes += static_cast<char>(bits >> 8);
            bytes += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count >= 2) bytes += static_cast<char>(bits >> (6 * count - 8));
    if (count == 3) bytes += static_cast<char>(bits >> 2);
    return bytes;
}

struct EncodedWord {
    std::string charset;
    std::string bytes;
    std::size_t end;  // just past its "?="
};

// The encoded word "=?charset?B|Q?text?=" at `at`, the charset without its RFC 2231 language; none
// when the text there is not one. Blanks inside the text are taken, as some writers leave them.
std::optional<EncodedWord> ReadEncodedWord(std::string_view text, std::size_t at) {
    std::size_t p = at + 2;
    const std::size_t charsetEnd = text.find('?', p);
    if (charsetEnd == std::string_view::npos || charsetEnd == p) return std::nullopt;
    std::string_view charset = text.substr(p, charsetEnd - p);
    for (const char c : charset) {
        if (IsLineSpace(c) || c == '=') return std::nullopt;
    }
    charset = charset.substr(0, charset.find('*'));
    p = charsetEnd + 1;
    if (p + 1 >= text.size() || text[p + 1] != '?') return std::nullopt;
    const char encoding = text[p];
    p += 2;
    const std::size_t textEnd = text.find("?=", p);
    if (textEnd == std::string_view::npos) return std::nullopt;
    const std::string_view encoded = text.substr(p, textEnd - p);
    // No encoding writes "=?" inside a word: another word starts there.
    if (encoded.find("=?") != std::string_view::npos) return std::nullopt;
    std::optional<std::string> bytes;
    if (encoding == 'Q' || encoding == 'q') {
        bytes = DecodeQ(encoded);
    } else if (encoding == 'B' || encoding == 'b') {
        bytes = DecodeB(encoded);
    }
    if (!bytes) return std::nullopt;
    return EncodedWord{std::string(charset), std::move(*bytes), textEnd + 2};
}

bool SameCharset(std::string_view a, std::string_view b) { return ToLowerNarrow(a) == ToLowerNarrow(b); }

// Text outside encoded words, judged a blank-separated piece at a time: one written in UTF-8
// stays, one that is not is read as windows-1252, as a header may be pasted together from both.
void AppendPlain(std::string_view text, std::string& decoded) {
    while (!text.empty()) {
        const std::size_t blanks = std::min(text.find_first_not_of(" \t"), text.size());
        decoded += text.substr(0, blanks);
        text.remove_prefix(blanks);
        const std::size_t piece = std::min(text.find_first_of(" \t"), text.size());
        decoded += ConvertToUtf8(text.substr(0, piece), nullptr);
        text.remove_prefix(piece);
    }
}

// Decoded bytes in the word's charset as valid UTF-8 on one line of text: a NUL becomes U+FFFD.
std::string WordText(std::string_view bytes, const std::string& charset) {
    std::string text = ConvertToUtf8(bytes, charset.c_str());
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
        text.replace(at, 1, kReplacementUtf8);
    }
    if (!IsValidUtf8(text)) text = ToNarrow(ToWide(text, CP_UTF8), CP_UTF8);
    return text;
}

// Where plain text of an address header leaves the reader: inside a quoted string, a comment, or
// neither.
struct PhraseState {
    bool quoted = false;
    bool escaped = false;
    int commentDepth = 0;

    void Read(std::string_view plain) {
        for (const char c : plain) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\' && (quoted || commentDepth > 0)) {
                escaped = true;
            } else if (quoted) {
                quoted = c != '"';
            } else if (c == '(') {
                ++commentDepth;
            } else if (c == ')' && commentDepth > 0) {
                --commentDepth;
            } else if (c == '"' && commentDepth == 0) {
                quoted = true;
            }
        }
    }
};

// Decoded text of encoded words in an address header, written so that an address parser reads it
// as the one name it is: inside a quoted string its quotes and backslashes escaped, outside one
// quoted as a whole when it holds a character that would end or split the name ("Müller, Hans").
std::string AsPhrase(const std::string& text, const PhraseState& state) {
    if (state.commentDepth > 0) return text;
    if (!state.quoted && text.find_first_of(",;:<>@\"()[]\\") == std::string::npos) return text;
    std::string phrase = state.quoted ? "" : "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') phrase += '\\';
        phrase += c;
    }
    if (!state.quoted) phrase += '"';
    return phrase;
}

}  // namespace

bool IsAddressHeader(std::string_view name) {
    static constexpr std::string_view kNames[] = {"from", "sender", "reply-to", "to", "cc", "bcc",
                                                  "resent-from", "resent-sender", "resent-to", "resent-cc",
                                                  "resent-bcc"};
    const std::string lower = ToLowerNarrow(name);
    return std::find(std::begin(kNames), std::end(kNames), lower) != std::end(kNames);
}

std::string DecodeHeaderText(std::string_view text, bool addresses) {
    std::string decoded;
    decoded.reserve(text.size());
    // The bytes of adjacent words in one charset are converted together: a writer may split a
    // character between two words.
    std::string pendingBytes;
    std::string pendingCharset;
    bool pending = false;
    PhraseState phrase;
    const auto flush = [&] {
        if (pending) {
            const std::string word = WordText(pendingBytes, pendingCharset);
            decoded += addresses ? AsPhrase(word, phrase) : word;
        }
        pending = false;
        pendingBytes.clear();
    };
    const auto plain = [&](std::string_view between) {
        AppendPlain(between, decoded);
        if (addresses) phrase.Read(between);
    };
    std::size_t plainStart = 0;
    bool afterWord = false;
    for (std::size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", at + 1)) {
        auto word = ReadEncodedWord(text, at);
        if (!word) continue;
        const std::string_view between = text.substr(plainStart, at - plainStart);
        const bool adjacent = afterWord && between.find_first_not_of(" \t") == std::string_view::npos;
        if (!adjacent) {
            flush();
            plain(between);
        }
        if (pending && !SameCharset(pendingCharset, word->charset)) flush();
        if (!pending) pendingCharset = std::move(word->charset);
        pendingBytes += word->bytes;
        pending = true;
        afterWord = true;
        plainStart = word->end;
        at = word->end - 1;
    }
    flush();
    plain(text.substr(plainStart));
    return decoded;
}

std::string DecodeHeaderValue(std::string_view raw, bool addresses) {
    while (!raw.empty() && IsLineSpace(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && IsLineSpace(raw.back())) raw.remove_suffix(1);
    return DecodeHeaderText(Unfolded(raw), addresses);
}

}  // namespace platform::mime::detail
