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
//
// The whole answer to one command is bounded too: libetpan keeps every untagged response until the
// tagged one ends the command, so a server that sends short lines without end would otherwise make
// it grow until memory runs out. kMaxAnswer bytes (message text not counted) and kMaxAnswerLines
// lines are far more than a real server sends for the commands used here, a LIST or a FETCH
// included; each line costs libetpan some hundred bytes besides its text.
class ImapResponseLimit {
public:
    static constexpr std::size_t kMaxLine = 1024 * 1024;
    static constexpr std::size_t kMaxAnswer = 64 * 1024 * 1024;
    static constexpr std::size_t kMaxAnswerLines = 250 * 1000;

    // A command goes out: what arrives from now on is its answer.
    void StartAnswer() {
        answer_ = 0;
        answerLines_ = 0;
    }

    // Literals of up to `maxBytes` (0: none beyond kMaxLine) for the responses that follow.
    void AllowLargeLiterals(std::size_t maxBytes) { largeLiteral_ = maxBytes; }

    // Takes the next bytes received; the reason when they pass a bound.
    std::optional<std::string> Take(std::string_view data);

private:
    // The literal announced at the end of the line just ended ("{n}" or "{n+}"), if any.
    std::optional<std::size_t> AnnouncedLiteral() const;
    std::string AnswerTooLong() const;

    std::size_t line_ = 0;         // bytes of the current line so far, counted literals included
    std::size_t literalLeft_ = 0;  // bytes of the literal being received
    bool literalCounts_ = true;
    std::string tail_;             // the current line's last bytes, where a literal is announced
    std::size_t largeLiteral_ = 0;
    std::size_t answer_ = 0;       // bytes of the present command's answer, counted literals included
    std::size_t answerLines_ = 0;  // lines of it
};

}  // namespace platform::mail
