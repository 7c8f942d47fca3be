#pragma once
// What the IMAP and POP3 session tests share.
#include "support/DovecotPeer.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "service/mail/MailProtocol.h"
#include "service/mail/Message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mailtest {

// A session with the peer, logged in to the account, with the mailbox selected.
template <typename Session>
std::unique_ptr<Session> OpenSession(const Account& account, const std::wstring& mailbox, bool secure) {
    auto session = std::make_unique<Session>();
    session->Connect(L"localhost", secure);
    session->Login(ToWide(account.user), ToWide(account.password));
    session->SelectMailbox(mailbox);
    return session;
}

// The selected mailbox holds SampleMessage("first") and SampleMessage("second"): the second
// arrives parsed, and asking for a third fails with an exception that names `line`.
inline void ExpectSecondOfTwoParsed(MailProtocol& session, const std::wstring& line) {
    auto message = session.GetMessage(2);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetIndex(), 2u);
    EXPECT_EQ(message->GetHeader(L"Subject"), L"Test second");
    EXPECT_THAT(message->GetBodyText(), ::testing::HasSubstr(L"Body of second"));
    try {
        session.GetMessage(3);
        FAIL() << "fetched a message that is not there";
    } catch (const Exception& e) {
        EXPECT_THAT(e.GetMessage(), ::testing::HasSubstr(line));
    }
}

// A message of about 300 KB in lines of varied length, some starting with dots: it arrives in many
// TLS records and several reads, each read holding the end of one record and the start of others.
inline std::string LargeMessage(const std::string& tag) {
    std::string text = SampleMessage(tag);
    for (int line = 0; text.size() < 300 * 1024; ++line) {
        text += (line % 7 == 0 ? "." : "") + std::string(static_cast<std::size_t>(line * 37 % 190), 'a' + line % 26) + "\r\n";
    }
    return text;
}

// Seeds LargeMessage and a small one into the account's INBOX and reads them back in turn, over
// TLS and in clear: `open(secure)` gives a logged-in client with the INBOX open, `fetch(client, n)`
// the text of message n.
template <typename Open, typename Fetch>
void ExpectLargeAndSmallWhole(const Account& account, Open open, Fetch fetch) {
    const std::string large = LargeMessage("large");
    const std::string small = SampleMessage("small");
    Seed(account, "INBOX", large);
    Seed(account, "INBOX", small);
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "TLS" : "plain");
        auto client = open(secure);
        ASSERT_TRUE(client);
        for (const std::uint32_t number : {1u, 2u, 1u, 2u}) {
            auto text = fetch(*client, number);
            ASSERT_TRUE(text) << text.GetError().text;
            EXPECT_TRUE(*text == (number == 1 ? large : small)) << "message " << number << " differs";
        }
    }
}

}  // namespace mailtest
