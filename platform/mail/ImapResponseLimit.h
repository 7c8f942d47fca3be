#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::mail {

// Bounds what an IMAP server can make the client hold while it parses one response line: the
// line, together with the literals inside it, may have at most kMaxLine bytes. Only message text
// may be larger: while AllowLargeLiterals is in force, a literal of up to that many bytes is taken
// without counting toward its line. The bytes are watched as they arrive, so a literal's announced
// size is refused before any of it is read.
class ImapResponseLimit {
public:
    static constexpr std::size_t kMaxLine = 1024 * 1024;

    // Literals of up to `maxBytes` (0: none beyond kMaxLine) for the responses that follow.
    void AllowLargeLiterals(std::size_t maxBytes) { largeLiteral_ = maxBytes; }

    // Takes the next bytes received; the reason when they pass a bound.
    std::optional<std::string> Take(std::string_view data);

private:
    // The literal announced at the end of the line just ended ("{n}" or "{n+}"), if any.
    std::optional<std::size_t> AnnouncedLiteral() const;

    std::size_t line_ = 0;         // bytes of the current line so far, counted literals included
    std::size_t literalLeft_ = 0;  // bytes of the literal being received
    bool literalCounts_ = true;
    std::string tail_;             // the current line's last bytes, where a literal is announced
    std::size_t largeLiteral_ = 0;
};

}  // namespace platform::mail
