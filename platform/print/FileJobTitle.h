#pragma once
// Header only, like the UTF-8 codec it uses, so that docspool and pagespool, which link little of
// ours, title their jobs as the service titles its raw ones.
#include "base/Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::print {

// The longest job name, in bytes, that an IPP name may be.
inline constexpr std::size_t kMaxJobNameBytes = 255;

// The title of a job that prints a file: the file's own name, without its folder (the service's
// copy of an attachment carries the attachment's name), as an IPP name: valid UTF-8, a control
// character as "_", at most kMaxJobNameBytes, cut on a character boundary. The print server refuses
// a job whose name is not one, or drops the name.
inline std::string FileJobTitle(std::string_view path) {
    if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::string title;
    for (std::size_t pos = 0; pos < path.size();) {
        char32_t c = utf8::Decode(path, pos);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = U'_';
        utf8::Append(title, c);
    }
    title.resize(utf8::FittingLength(title, kMaxJobNameBytes));
    return title;
}

}  // namespace platform::print
