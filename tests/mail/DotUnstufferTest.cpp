// The text of a multi-line POP3 answer, taken as it arrives in pieces of any size.
#include "platform/mail/DotUnstuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::mail::DotUnstuffer;

struct Outcome {
    std::string text;
    std::size_t used = 0;  // bytes of the input taken, the end line included
    bool done = false;
};

// Feeds `wire` in pieces of the given sizes (the last size repeats), keeping what Feed leaves in
// front of the next piece, as the client does.
Outcome FeedInPieces(const std::string& wire, std::size_t firstPiece, std::size_t laterPieces,
                     std::size_t limit = 65536) {
    DotUnstuffer body(limit, 16);
    std::string pending;
    std::size_t offset = 0, taken = 0;
    std::size_t piece = firstPiece;
    while (!body.Done() && offset < wire.size()) {
        pending += wire.substr(offset, piece);
        offset += std::min(piece, wire.size() - offset);
        piece = laterPieces;
        const std::size_t used = body.Feed(pending);
        taken += used;
        pending.erase(0, used);
    }
    return {body.TooLarge() ? "too large" : body.Take(), taken, body.Done()};
}

TEST(DotUnstuffer, EveryWayOfSplittingGivesTheSameText) {
    struct Case {
        std::string wire;
        std::string text;
    };
    const Case cases[] = {
        {".\r\n", ""},
        {"a\r\n.\r\n", "a\r\n"},
        {"..two dots\r\n.\r\n", ".two dots\r\n"},
        {"..\r\n...\r\n.x\r\n.\r\n", ".\r\n..\r\nx\r\n"},
        {"bare\nends\n.\n", "bare\r\nends\r\n"},
        {"a\rb\r\n\r\n.\r\n", "a\rb\r\n\r\n"},
        {"a.\r\n x.\r\n.\r\n", "a.\r\n x.\r\n"},
        {"\r\r\n.\r\n", "\r\r\n"},
        {"one\r\ntwo\r\n..three\r\nfour\nfive\r\n\nsix\r\n.\r\n", "one\r\ntwo\r\n.three\r\nfour\r\nfive\r\n\r\nsix\r\n"},
        {std::string(5000, 'x') + "\r\n.\r\n", std::string(5000, 'x') + "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string trailing = "+OK next answer\r\n";
        const std::string wire = c.wire + trailing;
        // Pieces of one to three bytes after the first put a split at every position.
        std::vector<std::size_t> firsts;
        for (std::size_t first = 1; first <= std::min<std::size_t>(wire.size(), 40); ++first) firsts.push_back(first);
        firsts.push_back(wire.size());
        for (const std::size_t first : firsts) {
            for (std::size_t later : {std::size_t{1}, std::size_t{2}, std::size_t{3}, wire.size()}) {
                const Outcome got = FeedInPieces(wire, first, later);
                ASSERT_TRUE(got.done) << c.wire << " split " << first << "/" << later;
                EXPECT_EQ(got.text, c.text) << c.wire << " split " << first << "/" << later;
                // Nothing after the end line is taken: it belongs to the next answer.
                EXPECT_EQ(got.used, c.wire.size()) << c.wire << " split " << first << "/" << later;
            }
        }
    }
}

TEST(DotUnstuffer, TextOverTheLimitIsDroppedButReadToItsEnd) {
    const std::string wire = std::string(100, 'x') + "\r\n.\r\n";
    const Outcome exact = FeedInPieces(wire, 7, 7, 102);
    EXPECT_EQ(exact.text, std::string(100, 'x') + "\r\n");
    const Outcome over = FeedInPieces(wire, 7, 7, 101);
    EXPECT_TRUE(over.done);
    EXPECT_EQ(over.text, "too large");
    EXPECT_EQ(over.used, wire.size());
}

}  // namespace
