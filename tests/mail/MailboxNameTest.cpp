/*
 * Checks that mailbox names round-trip between UTF-8 and IMAP's modified UTF-7 wire form, and that
 * decoding returns malformed wire names unchanged.
 */
#include "platform/mail/MailboxName.h"

#include <gtest/gtest.h>

namespace {

// Each case is checked both ways: plain ASCII stays as it is, a literal "&" becomes "&-", and each
// run of other characters goes between "&" and "-".
TEST(MailboxNameTest, EncodesAndDecodesModifiedUtf7) {
    struct Case {
        const char* utf8;
        const char* wire;
    } cases[] = {
        {"INBOX", "INBOX"},
        {"Sent Items", "Sent Items"},
        {"Tom & Jerry", "Tom &- Jerry"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"\xF0\x9F\x93\xA7 mail", "&2D3c5w- mail"},  // outside the BMP: a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::mail::EncodeMailboxName(c.utf8), c.wire) << c.utf8;
        EXPECT_EQ(platform::mail::DecodeMailboxName(c.wire), c.utf8) << c.wire;
    }
}

// A lone "&", a run with no closing "-", characters outside the encoding's alphabet and a
// surrogate with no partner all decode to the input itself.
TEST(MailboxNameTest, InvalidWireNamesStayAsTheyAre) {
    for (const char* wire : {"&", "Broken&AB", "&!!-", "&2D3-"}) {
        EXPECT_EQ(platform::mail::DecodeMailboxName(wire), wire);
    }
}

}  // namespace
