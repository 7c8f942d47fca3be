#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::mail {

// The text of a multi-line POP3 answer (RFC 1939), taken as its bytes arrive: the leading dot of a
// stuffed line is dropped, every line ends in CRLF (a bare LF included), and the line "." ends
// it. The text is built once, in place, so a message costs its own size and no more, also when it
// is one long line.
class DotUnstuffer {
public:
    // `limit`: the most bytes of text kept; beyond it the text is dropped and TooLarge() is set,
    // while the rest is still taken up to the end. `expected`: the size announced for it, reserved
    // at once (at most `limit`).
    DotUnstuffer(std::size_t limit, std::size_t expected);

    // Takes bytes from the front of `input` and returns how many it used. It may leave up to two
    // bytes (a dot or a carriage return whose meaning depends on what follows) for the next call,
    // with more bytes behind them; after the end line it takes nothing more.
    std::size_t Feed(std::string_view input);

    bool Done() const { return done_; }
    bool TooLarge() const { return tooLarge_; }
    std::string Take() { return std::move(text_); }

private:
    void Append(std::string_view bytes);

    std::string text_;
    std::size_t limit_;
    bool atLineStart_ = true;
    bool done_ = false;
    bool tooLarge_ = false;
};

}  // namespace platform::mail
