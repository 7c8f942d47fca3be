#include "platform/mail/DotUnstuffer.h"

#include <algorithm>

namespace platform::mail {

DotUnstuffer::DotUnstuffer(std::size_t limit, std::size_t expected) : limit_(limit) {
    text_.reserve(std::min(expected, limit));
}

void DotUnstuffer::Append(std::string_view bytes) {
    if (tooLarge_) return;
    if (text_.size() + bytes.size() > limit_) {
        tooLarge_ = true;
        std::string().swap(text_);
        return;
    }
    text_.append(bytes);
}

std::size_t DotUnstuffer::Feed(std::string_view input) {
    std::size_t used = 0;
    while (!done_ && used < input.size()) {
        if (atLineStart_ && input[used] == '.') {
            // ".", then CRLF or LF, ends the text; any other dot at a line's start is stuffing.
            if (used + 1 >= input.size()) break;
            if (input[used + 1] == '\n') {
                done_ = true;
                return used + 2;
            }
            if (input[used + 1] == '\r') {
                if (used + 2 >= input.size()) break;
                if (input[used + 2] == '\n') {
                    done_ = true;
                    return used + 3;
                }
            }
            ++used;
        }
        atLineStart_ = false;
        // Lines that already end in CRLF and are not followed by a dot go over in one append.
        std::size_t at = used;
        for (;;) {
            const std::size_t lineEnd = input.find('\n', at);
            if (lineEnd == std::string_view::npos) {
                // A carriage return at the end may begin the line end: it waits for the next byte.
                std::size_t end = input.size();
                if (input[end - 1] == '\r') --end;
                Append(input.substr(used, end - used));
                return end;
            }
            if (lineEnd == at || input[lineEnd - 1] != '\r') {
                // A bare LF becomes CRLF.
                Append(input.substr(used, lineEnd - used));
                Append("\r\n");
                used = lineEnd + 1;
                break;
            }
            at = lineEnd + 1;
            if (at == input.size() || input[at] == '.') {
                Append(input.substr(used, at - used));
                used = at;
                break;
            }
        }
        atLineStart_ = true;
    }
    return used;
}

}  // namespace platform::mail
