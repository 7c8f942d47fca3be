#pragma once
// What the IMAP and POP3 session tests share.
#include "support/DovecotPeer.h"

#include "common/Exception.h"
#include "common/Strings.h"
#include "service/MailProtocol.h"
#include "service/Message.h"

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

}  // namespace mailtest
