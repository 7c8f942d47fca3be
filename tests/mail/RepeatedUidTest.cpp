// A repeated identifier request is answered from the previous reply only while nothing else went
// to the server: against the Dovecot peer, with the conversation read back from the trace.
#include "SessionTestSupport.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "service/mail/Imap.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/Pop3.h"
#include "support/TestEnvironment.h"
#include "support/TraceText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RepeatedUidTest : public ::testing::Test {
protected:
    template <typename Session>
    std::unique_ptr<Session> OpenTraced(const mailtest::Account& account) {
        auto session = std::make_unique<Session>();
        session->EnableTrace();
        session->Connect(L"localhost", true);
        session->Login(ToWide(account.user), ToWide(account.password));
        session->SelectMailbox(L"INBOX");
        return session;
    }

    // The numbers of the identifier requests sent since the last call.
    std::vector<std::uint32_t> Asked() {
        auto all = mailtest::UidRequests(mailtest::SentLines(PathFromWide(GetTracePath())));
        std::vector<std::uint32_t> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

    tvtest::TempRoot root_;
    std::size_t seen_ = 0;
};

TEST_F(RepeatedUidTest, Pop3) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"p1", "p2", "p3"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    std::wstring first, second;
    {
        auto session = OpenTraced<Pop3>(account);
        first = session->GetMessageUid(1);
        EXPECT_EQ(session->GetMessageUid(1), first);
        EXPECT_THAT(Asked(), ElementsAre(1));

        second = session->GetMessageUid(2);
        EXPECT_EQ(session->GetMessageUid(1), first);
        EXPECT_THAT(Asked(), ElementsAre(2, 1));

        session->GetMessage(1);
        EXPECT_EQ(session->GetMessageUid(1), first);
        EXPECT_THAT(Asked(), ElementsAre(1));

        // Once deleted, the server no longer names the message.
        session->DeleteMessage(1);
        EXPECT_THROW(session->GetMessageUid(1), Exception);
        EXPECT_THAT(Asked(), ElementsAre(1));

        session->RememberPosition(2);
        session->Disconnect();
        session->Connect(L"localhost", true);
        session->Login(ToWide(account.user), ToWide(account.password));
        // The deletion took effect at the end of the first connection: message 1 is the former 2.
        EXPECT_EQ(session->GetMessageUid(1), second);
        EXPECT_THAT(Asked(), ElementsAre(2, 1));
    }
    {
        // The remembered number now holds another message: start at 1, which is asked for anew.
        auto session = OpenTraced<Pop3>(account);
        ASSERT_EQ(session->FindFirstNew(), 1);
        session->RememberPosition(1);
        EXPECT_EQ(session->GetMessageUid(1), second);
        EXPECT_THAT(Asked(), ElementsAre(2, 1));
        session->RememberPosition(2);
        EXPECT_THAT(Asked(), ElementsAre(2));
    }
    // The check of the kept number answers the remembering of it.
    auto session = OpenTraced<Pop3>(account);
    ASSERT_EQ(session->FindFirstNew(), 2);
    session->RememberPosition(2);
    EXPECT_THAT(Asked(), ElementsAre(2));
}

TEST_F(RepeatedUidTest, Imap) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"i1", "i2", "i3"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    mailtest::CreateMailbox(account, "Archive");
    auto session = OpenTraced<Imap>(account);
    const std::wstring first = session->GetMessageUid(1);
    EXPECT_EQ(session->GetMessageUid(1), first);
    EXPECT_THAT(Asked(), ElementsAre(1));

    const std::wstring second = session->GetMessageUid(2);
    EXPECT_EQ(session->GetMessageUid(1), first);
    session->GetMessage(1);
    EXPECT_EQ(session->GetMessageUid(1), first);
    EXPECT_THAT(Asked(), ElementsAre(2, 1, 1));

    // Moved, the message has left at once; the next keeps its number and UID (on the wire it is
    // the first now).
    session->MoveMessage(1, L"Archive");
    EXPECT_THROW(session->GetMessageUid(1), Exception);
    EXPECT_EQ(session->GetMessageUid(2), second);
    EXPECT_THAT(Asked(), ElementsAre(1, 1));

    session->UnselectMailbox();
    session->SelectMailbox(L"INBOX");
    EXPECT_EQ(session->GetMessageUid(1), second);
    EXPECT_THAT(Asked(), ElementsAre(1));

    // A cancelled session answers nothing, not even what it knew.
    session->Cancel();
    EXPECT_THROW(session->GetMessageUid(1), Exception);
    EXPECT_THAT(Asked(), IsEmpty());
}

}  // namespace
