/*
 * Watches the raw bytes an IMAP server sends and reports the first bound they pass. Take splits
 * the stream at each LF, adding each piece to the current line and to the present command's
 * answer, and keeps the line's last kTail bytes in tail_. When a line ends, AnnouncedLiteral reads
 * a literal size from those bytes. Take then passes over that many bytes without looking for LFs,
 * and the line goes on after them.
 */
#include "platform/mail/ImapResponseLimit.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::mail {

namespace {

// Room for "{" + 20 digits + "}" + CR, and a little more: a longer announcement is refused.
constexpr std::size_t kTail = 32;

std::string Bytes(std::size_t count) { return std::to_string(count) + " bytes"; }

}  // namespace

std::string ImapResponseLimit::AnswerTooLong() const {
    return "the server's answer to one command is longer than " + Bytes(kMaxAnswer) + " or " +
           std::to_string(kMaxAnswerLines) + " lines";
}

// Reads the kept tail backwards: an optional CR, then '}', then a run of digits, then '{'. A tail
// ending in "BODY[] {512}\r" gives 512; a tail ending in "{}" or "x}" gives nothing.
std::optional<std::size_t> ImapResponseLimit::AnnouncedLiteral() const {
    std::string_view text(tail_);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text.back() != '}') return std::nullopt;
    text.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < text.size() && text[text.size() - 1 - digits] >= '0' && text[text.size() - 1 - digits] <= '9') {
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (digits == text.size()) {
        // The opening brace lies before the bytes kept: a number no bound allows, or no literal.
        return line_ > tail_.size() ? std::optional<std::size_t>(std::numeric_limits<std::size_t>::max())
                                    : std::nullopt;
    }
    if (text[text.size() - 1 - digits] != '{') return std::nullopt;
    std::size_t value = 0;
    for (char c : text.substr(text.size() - digits)) {
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        // A value that would overflow size_t saturates to its maximum, which Take reports as too
        // many bytes.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
            return std::numeric_limits<std::size_t>::max();
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::string> ImapResponseLimit::Take(std::string_view data) {
    while (!data.empty()) {
        // Literal bytes may hold LFs, so they are passed over by count rather than split into
        // lines.
        if (literalLeft_ > 0) {
            const std::size_t take = std::min(literalLeft_, data.size());
            literalLeft_ -= take;
            if (literalCounts_) {
                line_ += take;
                answer_ += take;
            }
            data.remove_prefix(take);
            // Only the answer bound needs checking here, because a counted literal was already
            // checked to fit in what its line had left.
            if (answer_ > kMaxAnswer) return AnswerTooLong();
            continue;
        }
        const void* found = std::memchr(data.data(), '\n', data.size());
        const std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - data.data()) : data.size();
        const std::string_view piece = data.substr(0, length);
        line_ += length;
        answer_ += found ? length + 1 : length;
        if (found) ++answerLines_;
        if (piece.size() >= kTail) {
            tail_.assign(piece.substr(piece.size() - kTail));
        } else {
            tail_.append(piece);
            if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
        }
        if (line_ > kMaxLine) return "a response line from the server is longer than " + Bytes(kMaxLine);
        if (answer_ > kMaxAnswer || answerLines_ > kMaxAnswerLines) return AnswerTooLong();
        // A line whose LF has not come yet stays in line_ and tail_, and the next call carries on
        // with it.
        if (!found) return std::nullopt;
        data.remove_prefix(length + 1);
        const auto literal = AnnouncedLiteral();
        // tail_ is emptied for the text that follows, whether that is a new line or the rest of
        // this one after its literal. line_ is kept in the second case, so the literal and what
        // follows still count toward one line.
        tail_.clear();
        if (!literal) {
            line_ = 0;
            continue;
        }
        // The line goes on after the literal.
        literalCounts_ = *literal > largeLiteral_;
        // With line_ at 1000, a counted literal may have at most 1047576 bytes.
        if (literalCounts_ && *literal > kMaxLine - std::min(line_, kMaxLine)) {
            return "the server announced a literal of " +
                   (*literal == std::numeric_limits<std::size_t>::max() ? std::string("too many bytes")
                                                                        : Bytes(*literal)) +
                   ", more than a response line may hold (" + Bytes(kMaxLine) + ")";
        }
        literalLeft_ = *literal;
    }
    return std::nullopt;
}

}  // namespace platform::mail
