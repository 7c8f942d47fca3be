// IMAP sessions against the real Dovecot of scripts/with-peers.sh.
#include "SessionTestSupport.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/mail/ImapClient.h"
#include "platform/mail/MailError.h"
#include "platform/mail/Transport.h"
#include "service/mail/Imap.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/Message.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Each test builds its own account and messages, so tests need no order among themselves; root_ is
// built before and destroyed after each test body.
class ImapSessionTest : public ::testing::Test {
protected:
    // The defaults open INBOX over the secure connection; tests pass false for secure to cover the
    // plain one too.
    std::unique_ptr<Imap> Open(const mailtest::Account& account, const std::wstring& mailbox = L"INBOX",
                               bool secure = true) {
        return mailtest::OpenSession<Imap>(account, mailbox, secure);
    }

    tvtest::TempRoot root_;
};

// The server's own validity and UIDs are the expected values, so the same checks hold whatever
// numbers the server hands out.
TEST_F(ImapSessionTest, CountsAndIdentifiesWithTheInboxValidity) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"a", "b", "c"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    const auto validity = std::to_wstring(mailtest::UidValidityOnServer(account, "INBOX"));
    const auto uids = mailtest::UidsOnServer(account, "INBOX");

    // Both connection kinds must report the same count and identifiers for the same mailbox.
    for (bool secure : {true, false}) {
        auto session = Open(account, L"INBOX", secure);
        EXPECT_EQ(session->GetMessageCount(), 3);
        EXPECT_EQ(session->GetInboxUid(), validity);
        for (int n = 1; n <= 3; ++n) {
            // An identifier is the validity, "_" and the UID: validity 7 and UID 2 give L"7_2";
            // uids is indexed from 0 and message numbers from 1, hence n - 1.
            EXPECT_EQ(session->GetMessageUid(n), validity + L"_" + std::to_wstring(uids[n - 1]));
        }
    }
}

// Seeding into Work rather than INBOX makes the session select a mailbox other than the default.
TEST_F(ImapSessionTest, GetMessageParsesTheFetchedText) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"first", "second"}) mailtest::Seed(account, "Work", mailtest::SampleMessage(tag));
    mailtest::ExpectSecondOfTwoParsed(*Open(account, L"Work"), L"(326 mail)");
}

// The client layer is used directly here, over implicit TLS on port 993, to compare the fetched
// bytes with what was seeded.
TEST_F(ImapSessionTest, FetchesTheWholeMessageWithoutMarkingItSeen) {
    auto account = mailtest::NewAccount();
    const std::string message = mailtest::SampleMessage("whole") + "\r\nlast line\r\n";
    mailtest::Seed(account, "INBOX", message);

    platform::mail::ImapClient client;
    const auto connected =
        client.Connect("localhost", 993, platform::mail::Security::Implicit, std::chrono::seconds(60));
    ASSERT_TRUE(connected) << connected.GetError().text;
    ASSERT_TRUE(client.Login(account.user, account.password));
    ASSERT_TRUE(client.Select("INBOX"));
    // The trailing line after a blank line must survive, so the whole message, not only its
    // headers, comes back byte for byte.
    auto text = client.FetchMessage(1);
    ASSERT_TRUE(text) << text.GetError().text;
    EXPECT_EQ(*text, message);
    // Only one message exists, so number 2 must fail with the no-such-message code rather than
    // return empty text.
    const auto missing = client.FetchMessage(2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.GetError().code, platform::mail::kErrorNoSuchMessage);
    client.Disconnect();
    // The flags are read on the server side, outside the client and after it disconnected, so
    // nothing the client caches can hide a \Seen flag set by the fetch.
    std::string flags = mailtest::Run(std::string(tvtest::PeerSetting("TAVREL_DOVECOT_SCRIPT")) + " doveadm " +
                                      tvtest::PeerSetting("TAVREL_DOVECOT_DIR") + " -f flow fetch -u " +
                                      account.user + " flags mailbox INBOX all");
    EXPECT_THAT(flags, ::testing::Not(HasSubstr("\\Seen")));
}

TEST_F(ImapSessionTest, LargeAndSmallMessagesArriveWholeInOneSession) {
    namespace mail = platform::mail;
    const auto account = mailtest::NewAccount();
    // Any failed step yields an empty pointer, which the shared helper can tell from a ready
    // client; secure picks port 993 with implicit TLS, otherwise port 143 in the clear.
    const auto open = [&](bool secure) {
        auto client = std::make_unique<mail::ImapClient>();
        const auto security = secure ? mail::Security::Implicit : mail::Security::None;
        if (!client->Connect("localhost", secure ? 993 : 143, security, std::chrono::seconds(60)) ||
            !client->Login(account.user, account.password)) {
            return std::unique_ptr<mail::ImapClient>();
        }
        if (!client->Select("INBOX")) return std::unique_ptr<mail::ImapClient>();
        return client;
    };
    mailtest::ExpectLargeAndSmallWhole(account, open, [](mail::ImapClient& client, std::uint32_t n) { return client.FetchMessage(n); });
}

// Deletion is only marked during the session: the count, the numbers and the server's own count
// stay at three until the session is destroyed.
TEST_F(ImapSessionTest, DeletionTakesEffectWhenTheSessionEnds) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"d1", "d2", "d3"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    const auto uids = mailtest::UidsOnServer(account, "INBOX");
    {
        auto session = Open(account);
        session->DeleteMessage(2);
        EXPECT_EQ(session->GetMessageCount(), 3);
        // Number 3 still names the third seeded message, though message 2 is marked.
        EXPECT_THAT(session->GetMessageUid(3), ::testing::EndsWith(L"_" + std::to_wstring(uids[2])));
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);
    }
    EXPECT_THAT(mailtest::UidsOnServer(account, "INBOX"), ElementsAre(uids[0], uids[2]));
}

// Dovecot offers MOVE: the message leaves the inbox in the same step that puts it in the target,
// so no kill can leave it in both. The numbers of the other messages stay as they were when the
// mailbox was selected, though the server's own numbers shift.
TEST_F(ImapSessionTest, MoveTakesTheMessageOutAtOnceAndTheOtherNumbersStay) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"m1", "m2", "m3", "m4"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    mailtest::CreateMailbox(account, "Archive");
    const auto uids = mailtest::UidsOnServer(account, "INBOX");
    {
        auto session = Open(account);
        // Number 3 still means the third message of the selection after number 1 left, so the
        // second move takes m3, not m4.
        session->MoveMessage(1, L"Archive");
        session->MoveMessage(3, L"Archive");
        EXPECT_EQ(mailtest::CountOnServer(account, "Archive"), 2u);
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 2u);
        // The session keeps the count of four under its own numbering, though the server now holds
        // two.
        EXPECT_EQ(session->GetMessageCount(), 4);
        EXPECT_EQ(session->GetMessage(2)->GetHeader(L"Subject"), L"Test m2");
        EXPECT_EQ(session->GetMessage(4)->GetHeader(L"Subject"), L"Test m4");
        EXPECT_THAT(session->GetMessageUid(4), ::testing::EndsWith(L"_" + std::to_wstring(uids[3])));
        // The next check's start is found by its identifier, under the numbers of this session.
        session->RememberPosition(4);
        EXPECT_EQ(session->FindFirstNew(), 4);
        // A delete action after the move finds the message gone already.
        session->DeleteMessage(1);
        // Number 3 was moved away, so fetching it must throw, and the message must carry its tag.
        try {
            session->GetMessage(3);
            ADD_FAILURE() << "fetched a message that was moved away";
        } catch (const Exception& e) {
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"(326 mail)"));
        }
        try {
            // A move into a mailbox that does not exist must throw with its own tag and leave
            // message 2 in place, as the final check of the inbox shows.
            session->MoveMessage(2, L"No such mailbox");
            ADD_FAILURE() << "moved into a mailbox that does not exist";
        } catch (const Exception& e) {
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"(438 mail)"));
        }
        // After the session ends only m2 is left in the inbox, and the archive keeps the two moved
        // messages.
        session->DeleteMessage(4);
    }
    EXPECT_THAT(mailtest::UidsOnServer(account, "INBOX"), ElementsAre(uids[1]));
    EXPECT_EQ(mailtest::CountOnServer(account, "Archive"), 2u);
}

// A message literal is not held to the bound of a response line: a body of one 3 MB line arrives.
TEST_F(ImapSessionTest, AMessageOfOneLongLineArrivesWhole) {
    auto account = mailtest::NewAccount();
    // The body is one line of 3 * 1024 * 1024 bytes with no break, far longer than any response
    // line.
    const std::string message = mailtest::SampleMessage("long line") + std::string(3 * 1024 * 1024, 'x') + "\r\n";
    mailtest::Seed(account, "INBOX", message);
    platform::mail::ImapClient client;
    ASSERT_TRUE(client.Connect("localhost", 143, platform::mail::Security::None, std::chrono::seconds(60)));
    ASSERT_TRUE(client.Login(account.user, account.password));
    ASSERT_TRUE(client.Select("INBOX"));
    auto text = client.FetchMessage(1);
    ASSERT_TRUE(text) << text.GetError().text;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 3 MB strings.
    EXPECT_TRUE(*text == message);
}

// Work/Clients is a child of Work, so the list of top-level names leaves it out; Entwürfe travels
// encoded and must come back decoded.
TEST_F(ImapSessionTest, ListsTopLevelMailboxesWithTheirNamesDecoded) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", mailtest::SampleMessage("x"));
    mailtest::CreateMailbox(account, "Work");
    mailtest::CreateMailbox(account, "Work/Clients");
    mailtest::CreateMailbox(account, "Entwürfe");

    Imap session;
    session.Connect(L"localhost", true);
    session.Login(ToWide(account.user), ToWide(account.password));
    auto names = session.ListMailboxes();
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(L"INBOX", L"Work", L"Entwürfe"));

    // A session can select a mailbox by the name the list gave.
    session.SelectMailbox(L"Entwürfe");
    EXPECT_EQ(session.GetMessageCount(), 0);
}

// The IMAP text of a failed login starts with the numeric code, where the POP3 text leaves the
// code out.
TEST_F(ImapSessionTest, WrongPasswordAndSelectFailuresCarryTheirLines) {
    auto account = mailtest::NewAccount();
    Imap session;
    session.Connect(L"localhost", false);
    try {
        session.Login(ToWide(account.user), L"not the password");
        FAIL() << "login with a wrong password succeeded";
    } catch (const Exception& e) {
        const std::wstring code = std::to_wstring(platform::mail::kErrorLoginFailed);
        EXPECT_THAT(e.GetMessage(), StartsWith(L"Error: " + code + L" The server refused the login: "));
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(262 mail)"));
    }
    Imap other;
    other.Connect(L"localhost", true);
    other.Login(ToWide(account.user), ToWide(account.password));
    // A second session is used because the first one's login failed.
    try {
        other.SelectMailbox(L"Missing");
        FAIL() << "selected a mailbox that does not exist";
    } catch (const Exception& e) {
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(237 mail)"));
        // The server's own words about the missing mailbox are kept in the message.
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"Mailbox doesn't exist"));
    }
}

TEST_F(ImapSessionTest, ConnectFailures) {
    struct Case {
        const wchar_t* server;
        bool secure;
        std::uint32_t code;
    } cases[] = {
        {L"no-such-host.invalid", true, platform::mail::kErrorHostNotFound},
        {L"127.0.0.3", false, platform::mail::kErrorConnectionRefused},
        {L"127.0.0.3", true, platform::mail::kErrorConnectionRefused},
        // The certificate names "localhost", not the address.
        {L"127.0.0.1", true, platform::mail::kErrorCertificateRejected},
    };
    for (const auto& c : cases) {
        Imap session;
        try {
            session.Connect(c.server, c.secure);
            ADD_FAILURE() << "connected to " << ToNarrow(c.server);
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), c.code) << ToNarrow(e.GetMessage());
            // Every message starts with "Error: ", the code and a space.
            EXPECT_THAT(e.GetMessage(), StartsWith(L"Error: " + std::to_wstring(c.code) + L" "));
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"(229 mail)"));
        }
    }
}

// Trust for one test: a CA file of the test's own instead of the system's store.
class TrustOverride {
public:
    // The constructor sets the CA file and the destructor sets it again with an empty name, so the
    // override lasts exactly as long as the object's scope, even when an assertion ends the test
    // early.
    explicit TrustOverride(const std::string& caFile) { platform::mail::SetTrustedCaFileForTesting(caFile); }
    ~TrustOverride() { platform::mail::SetTrustedCaFileForTesting(""); }
};

TEST_F(ImapSessionTest, CertificatesOfOtherAuthoritiesAreRefusedBeforeLogin) {
    tvtest::TempDir dir;
    const auto otherCa = (dir.Path() / "other-ca.pem").string();
    // The generated CA is self-signed, with a P-256 key, no passphrase and two days of validity,
    // made in a temporary directory of this test.
    mailtest::Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                  "-subj '/CN=Other CA' -keyout " +
                  (dir.Path() / "other-ca.key").string() + " -out " + otherCa);
    auto account = mailtest::NewAccount();
    for (const std::string& trusted : {otherCa}) {
        TrustOverride trust(trusted);
        Imap imap;
        try {
            // The handshake must fail with the certificate-rejected code before any credentials
            // are sent.
            imap.Connect(L"localhost", true);
            ADD_FAILURE() << "IMAP accepted a certificate of an untrusted authority";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), platform::mail::kErrorCertificateRejected) << ToNarrow(e.GetMessage());
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"certificate is NOT trusted"));
        }
        // No credentials can follow a refused connection.
        EXPECT_THROW(imap.Login(ToWide(account.user), ToWide(account.password)), Exception);
    }
    // The server's log must not name the account's user, which shows that no login reached the
    // server.
    std::string log = mailtest::Run("cat " + tvtest::PeerSetting("TAVREL_DOVECOT_DIR") + "/dovecot.log");
    EXPECT_THAT(log, ::testing::Not(HasSubstr("user=<" + account.user + ">")));
}

// Each Open makes a new session that is destroyed at the end of its statement, so every
// FindFirstNew starts from what was stored, not from a live session.
TEST_F(ImapSessionTest, StartsAtTheRememberedMessageWhereverItIsNow) {
    auto account = mailtest::NewAccount();
    for (auto tag : {"r1", "r2", "r3", "r4"}) mailtest::Seed(account, "INBOX", mailtest::SampleMessage(tag));
    const auto uids = mailtest::UidsOnServer(account, "INBOX");

    // With nothing remembered the first message is the start.
    EXPECT_EQ(Open(account)->FindFirstNew(), 1);
    Open(account)->RememberPosition(3);
    EXPECT_EQ(Open(account)->FindFirstNew(), 3);

    // The remembered message moved up to number 2.
    mailtest::ExpungeOnServer(account, "INBOX", uids[0]);
    EXPECT_EQ(Open(account)->FindFirstNew(), 2);

    // It is gone: start at 1.
    mailtest::ExpungeOnServer(account, "INBOX", uids[2]);
    EXPECT_EQ(Open(account)->FindFirstNew(), 1);
}

// Both mailboxes get UIDs 1 and 2, so only the validity in the identifier tells their messages
// apart.
TEST_F(ImapSessionTest, MailboxesOfOneLoginKeepTheirOwnIdentifiersAndPositions) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", mailtest::SampleMessage("in1"));
    mailtest::Seed(account, "INBOX", mailtest::SampleMessage("in2"));
    mailtest::Seed(account, "Work", mailtest::SampleMessage("w1"));
    mailtest::Seed(account, "Work", mailtest::SampleMessage("w2"));

    auto inbox = Open(account, L"INBOX");
    auto work = Open(account, L"Work");
    // Same UIDs in both mailboxes, yet different identifiers.
    EXPECT_NE(inbox->GetMessageUid(1), work->GetMessageUid(1));
    // The Work identifier ends with that mailbox's validity followed by "_1".
    EXPECT_THAT(work->GetMessageUid(1),
                ::testing::EndsWith(std::to_wstring(mailtest::UidValidityOnServer(account, "Work")) + L"_1"));

    // The validity of INBOX, asked for while another mailbox is selected.
    EXPECT_EQ(work->GetInboxUid(), std::to_wstring(mailtest::UidValidityOnServer(account, "INBOX")));

    // Each mailbox keeps its own remembered position, and both are found again by later sessions
    // under one login.
    inbox->RememberPosition(2);
    work->RememberPosition(1);
    EXPECT_EQ(Open(account, L"INBOX")->FindFirstNew(), 2);
    EXPECT_EQ(Open(account, L"Work")->FindFirstNew(), 1);
    // The entry is keyed by protocol, server and user, joined with backslashes.
    EXPECT_TRUE(LastSeenPositions::Instance().Find(L"IMAP\\localhost\\" + ToWide(account.user)));
}

TEST_F(ImapSessionTest, LineBreaksInCredentialsAreRefusedBeforeSending) {
    auto account = mailtest::NewAccount();
    // The third password is built with an explicit length of 4, so the NUL and the "x" after it
    // are kept; from the bare literal the string would end at the NUL.
    const std::string badPasswords[] = {"pw\r\nA2 LOGOUT", "pw\n", std::string("pw\0x", 4)};
    for (const std::string& bad : badPasswords) {
        platform::mail::ImapClient client;
        ASSERT_TRUE(client.Connect("localhost", 993, platform::mail::Security::Implicit, std::chrono::seconds(60)));
        // The client refuses each password with the invalid-argument code, over a connection that
        // is already open.
        const auto login = client.Login(account.user, bad);
        ASSERT_FALSE(login);
        EXPECT_EQ(login.GetError().code, platform::mail::kErrorInvalidArgument);
    }
    Imap session;
    session.Connect(L"localhost", true);
    try {
        // The session layer applies the same rule to the user name.
        session.Login(ToWide(account.user) + L"\r\nA1 LOGIN x", L"pw");
        FAIL() << "a name with a line break was sent";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::mail::kErrorInvalidArgument);
    }
}

}  // namespace
