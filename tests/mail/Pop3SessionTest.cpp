// POP3 sessions against the real Dovecot of scripts/with-peers.sh.
#include "SessionTestSupport.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/mail/MailError.h"
#include "platform/mail/Pop3Client.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/Message.h"
#include "service/mail/Pop3.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// POP3 offers one mailbox, so Open always names INBOX and leaves only the connection kind to
// choose.
class Pop3SessionTest : public ::testing::Test {
protected:
    std::unique_ptr<Pop3> Open(const mailtest::Account& account, bool secure = true) {
        return mailtest::OpenSession<Pop3>(account, L"INBOX", secure);
    }

    tvtest::TempRoot root_;
};

std::wstring TextOf(const Exception& e) {
    return e.GetMessage();
}

// Each identifier must be non-empty and distinct from the others, over both connection kinds.
TEST_F(Pop3SessionTest, CountsIdentifiesAndDeletesAtQuit) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"one", "two", "three"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));

    for (bool secure : {true, false}) {
        auto session = Open(account, secure);
        EXPECT_EQ(session->GetMessageCount(), 3);
        std::set<std::wstring> uids;
        for (int n = 1; n <= 3; ++n) uids.insert(session->GetMessageUid(n));
        EXPECT_EQ(uids.size(), 3u);
        EXPECT_FALSE(uids.count(L""));
    }

    std::wstring deletedUid;
    {
        // Deleting marks message 2 only; the server still holds three messages until the
        // conversation ends.
        auto session = Open(account);
        deletedUid = session->GetMessageUid(2);
        session->DeleteMessage(2);
        // Numbers stay as they were until the session ends.
        EXPECT_EQ(session->GetMessageCount(), 2);  // STAT leaves out what is marked
        EXPECT_NE(session->GetMessageUid(3), L"");
        // The whole list leaves the deleted message out and keeps the others' numbers.
        const auto listed = session->MessageUids();
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].first, 1);
        EXPECT_EQ(listed[1], std::make_pair(3, session->GetMessageUid(3)));
        EXPECT_EQ(session->DeletionCount(), 1u);
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);
        // Ending the conversation applies the deletion; a second call finds no conversation and
        // returns false.
        EXPECT_TRUE(session->EndConversation());
        EXPECT_FALSE(session->EndConversation());  // nothing left to end
    }
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 2u);
    auto session = Open(account);
    // Neither remaining message may carry the deleted message's identifier in a new session.
    EXPECT_NE(session->GetMessageUid(1), deletedUid);
    EXPECT_NE(session->GetMessageUid(2), deletedUid);
}

TEST_F(Pop3SessionTest, GetMessageParsesTheFetchedText) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"first", "second"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    mailtest::ExpectSecondOfTwoParsed(*Open(account), L"(147 mail)");
}

// The body holds a line starting with two dots and a line of one dot, both stuffed on the wire;
// Retrieve must undo the stuffing and return the seeded bytes.
TEST_F(Pop3SessionTest, RetrievesTheWholeTextWithoutDotStuffing) {
    auto account = mailtest::NewAccount();
    const std::string message = mailtest::SampleMessage("fetch") + "..two dots\r\n.\r\nafter a lone dot\r\n";
    mailtest::Seed(account, "INBOX", message);

    platform::mail::Pop3Client client;
    const auto connected =
        client.Connect("localhost", 995, platform::mail::Security::Implicit, std::chrono::seconds(30));
    ASSERT_TRUE(connected) << connected.GetError().text;
    const auto login = client.Login(account.user, account.password);
    ASSERT_TRUE(login) << login.GetError().text;
    auto size = client.MessageSize(1);
    ASSERT_TRUE(size);
    // The size reported for message 1 equals the length of the unstuffed text.
    EXPECT_EQ(*size, message.size());
    auto text = client.Retrieve(1);
    ASSERT_TRUE(text) << text.GetError().text;
    EXPECT_EQ(*text, message);
    // Only one message exists, so number 2 fails with the no-such-message code.
    const auto missing = client.Retrieve(2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.GetError().code, platform::mail::kErrorNoSuchMessage);
}

TEST_F(Pop3SessionTest, LargeAndSmallMessagesArriveWholeInOneSession) {
    namespace mail = platform::mail;
    const auto account = mailtest::NewAccount();
    // An empty pointer signals a failed step; secure picks port 995 with implicit TLS, otherwise
    // port 110. No mailbox is selected, since POP3 has just the one.
    const auto open = [&](bool secure) {
        auto client = std::make_unique<mail::Pop3Client>();
        const auto security = secure ? mail::Security::Implicit : mail::Security::None;
        if (!client->Connect("localhost", secure ? 995 : 110, security, std::chrono::seconds(30)) ||
            !client->Login(account.user, account.password)) {
            return std::unique_ptr<mail::Pop3Client>();
        }
        return client;
    };
    mailtest::ExpectLargeAndSmallWhole(account, open, [](mail::Pop3Client& client, std::uint32_t n) { return client.Retrieve(n); });
}

TEST_F(Pop3SessionTest, FailuresCarryTheServersWordsAndTheLine) {
    auto account = mailtest::NewAccount();
    Pop3 session;
    session.Connect(L"localhost", true);
    try {
        session.Login(ToWide(account.user), L"wrong password");
        FAIL() << "login with a wrong password succeeded";
    } catch (const Exception& e) {
        // The text starts with the refusal and the server's words, and the code is available only
        // through GetCode.
        EXPECT_THAT(TextOf(e), StartsWith(L"Error: The server refused the login: "));
        EXPECT_THAT(TextOf(e), HasSubstr(L"(38 mail)"));
        EXPECT_EQ(e.GetCode(), platform::mail::kErrorLoginFailed);
        // The POP3 text does not show the code.
        EXPECT_THAT(TextOf(e), ::testing::Not(HasSubstr(std::to_wstring(e.GetCode()))));
    }
    // The move is tried twice: once to see it throw at all, once to check its exact text, which
    // does not depend on the failed login.
    EXPECT_THROW(session.MoveMessage(1, L"Elsewhere"), Exception);
    try {
        session.MoveMessage(1, L"Elsewhere");
    } catch (const Exception& e) {
        EXPECT_EQ(TextOf(e), L"Error: Not supported on POP3 (193 mail)");
    }
}

TEST_F(Pop3SessionTest, ConnectFailures) {
    struct Case {
        const wchar_t* server;
        bool secure;
        std::uint32_t code;
    } cases[] = {
        {L"no-such-host.invalid", false, platform::mail::kErrorHostNotFound},
        {L"no-such-host.invalid", true, platform::mail::kErrorHostNotFound},
        {L"127.0.0.3", false, platform::mail::kErrorConnectionRefused},  // nothing listens there
        {L"127.0.0.3", true, platform::mail::kErrorConnectionRefused},
    };
    for (const auto& c : cases) {
        Pop3 session;
        try {
            session.Connect(c.server, c.secure);
            ADD_FAILURE() << "connected to " << ToNarrow(c.server);
        } catch (const Exception& e) {
            // Every connect failure carries the same tag, whether or not TLS was asked for.
            EXPECT_EQ(e.GetCode(), c.code) << ToNarrow(TextOf(e));
            EXPECT_THAT(TextOf(e), HasSubstr(L"(54 mail)"));
        }
    }
}

TEST_F(Pop3SessionTest, RemembersThePositionWhileTheMessageIsThere) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"p1", "p2", "p3"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));

    EXPECT_EQ(Open(account)->FindFirstNew(), 1);  // nothing remembered yet
    // The position is stored under the key built from server and user, with the message number
    // kept alongside.
    Open(account)->RememberPosition(2);
    auto kept = LastSeenPositions::Instance().Find(LastSeenPositions::Pop3Key(L"localhost", ToWide(account.user)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->number, 2);
    EXPECT_EQ(Open(account)->FindFirstNew(), 2);

    // Another message at the remembered number: start again at 1.
    auto uids = mailtest::UidsOnServer(account, "INBOX");
    // Removing the first message shifts the remembered one to number 1, so number 2 now holds a
    // different message.
    mailtest::ExpungeOnServer(account, "INBOX", uids[0]);
    EXPECT_EQ(Open(account)->FindFirstNew(), 1);

    // The remembered number is beyond the count: 1.
    Open(account)->RememberPosition(2);
    EXPECT_EQ(Open(account)->FindFirstNew(), 2);
    // Removing the remembered message leaves one message, so number 2 no longer exists and the
    // start falls back to 1.
    mailtest::ExpungeOnServer(account, "INBOX", uids[2]);
    EXPECT_EQ(Open(account)->FindFirstNew(), 1);
}

}  // namespace
