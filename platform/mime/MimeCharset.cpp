#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <type_traits>

namespace platform::mime::detail {
namespace {

struct IconvClose {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvPtr = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

std::string CanonicalName(const char* charset) {
    return ToLowerNarrow(charset ? std::string_view(charset) : std::string_view());
}

// Undeclared 8-bit text: UTF-8 when it is valid, else the usual code page of such mail.
std::string Undeclared(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return ToNarrow(ToWide(bytes, CP_WINDOWS1252), CP_UTF8);
}

// Converts with iconv; a byte the charset cannot read becomes U+FFFD and is skipped.
std::string Convert(iconv_t cd, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        out.append(kReplacementUtf8);
        if (errno == EILSEQ) {
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break;  // EINVAL: the text ends inside a character
        }
    }
    // Flush a stateful encoding's closing sequence.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

}  // namespace

std::string ConvertToUtf8(std::string_view bytes, const char* charset) {
    const std::string name = CanonicalName(charset);
    if (name.empty() || name == "us-ascii" || name == "ascii" || name == "us_ascii") return Undeclared(bytes);
    if (name == "utf-8" || name == "utf8") return std::string(bytes);
    // Mail labelled Latin-1 is in practice windows-1252, its superset.
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "windows-1252" ||
        name == "cp1252") {
        return ToNarrow(ToWide(bytes, CP_WINDOWS1252), CP_UTF8);
    }
    const char* iconvName = g_mime_charset_iconv_name(charset);
    iconv_t raw = iconv_open("UTF-8", iconvName ? iconvName : charset);
    if (raw == reinterpret_cast<iconv_t>(-1)) return Undeclared(bytes);
    IconvPtr cd(raw);
    return Convert(cd.get(), bytes);
}

}  // namespace platform::mime::detail
