#pragma once
// Shared inside the MIME layer only.
#include "platform/mime/MimeMessage.h"

#include <gmime/gmime.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::mime::detail {

// U+FFFD in UTF-8: stands for what cannot be read.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A header's raw value without its line ends: the folds undone.
inline std::string Unfolded(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (const char c : raw) {
        if (c != '\r' && c != '\n') text += c;
    }
    return text;
}

// Parser options of the whole process: lenient with the forms real mail takes, and raw 8-bit
// header text read as UTF-8 when valid, else as windows-1252. Valid after Initialise().
GMimeParserOptions* ParserOptions();

// Where to cut the raw text so that at most `maxDelimiters` boundary lines of the boundaries it
// declares remain (npos when it holds no more than that), and how many parts begin after the cut.
// Each delimiter costs the parser a part object of more than a kilobyte, so a message of empty
// parts would otherwise grow hundredfold.
struct PartLimit {
    std::size_t cut = std::string_view::npos;
    std::size_t partsLeftOut = 0;
};
PartLimit PartLimitCut(std::string_view raw, std::size_t maxDelimiters);

// The headers of a header block (up to and including its empty line) in their order, each name as
// written with its value decoded as DecodeHeaderValue decodes it, read without making GMime objects; nullopt unless every
// line is plainly a header (a name of letters, digits, "-" and "_" right before its colon) or its
// continuation, so that nothing GMime's parser would read differently is read here.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadPlainHeaderBlock(std::string_view block);

// Content bytes in `charset` (null or empty: undeclared) as UTF-8.
std::string ConvertToUtf8(std::string_view bytes, const char* charset);

// An unfolded header text as UTF-8 with its RFC 2047 encoded words decoded, in their charsets:
// every word, also where GMime's decoder drops what follows a word that ends in "=" padding.
// White space between two encoded words goes; a malformed word stays as written; raw 8-bit text
// stays when it is valid UTF-8 and is read as windows-1252 otherwise. In an address header
// (`addresses`) a decoded name stays one name to an address parser (see AsPhrase).
std::string DecodeHeaderText(std::string_view text, bool addresses = false);
// A header value as written after its colon, line breaks and all: unfolded, trimmed and decoded.
std::string DecodeHeaderValue(std::string_view raw, bool addresses = false);
// The header names whose values are lists of addresses (From, To, Cc ...), in any case.
bool IsAddressHeader(std::string_view name);

// The value of the parameter `name` (without case) of a raw header value such as a
// Content-Disposition, unquoted, when it is written in the plain form only and holds an encoded
// word ("filename=\"=?UTF-8?B?...?=\""); nullopt otherwise, GMime's reading then standing.
std::optional<std::string> EncodedWordParameter(std::string_view raw, std::string_view name);

}  // namespace platform::mime::detail
