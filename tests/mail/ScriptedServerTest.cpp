// What Dovecot cannot be made to do, against tests/mail/scripted_server.py.
#include "support/ScriptedServer.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/mail/ImapClient.h"
#include "platform/mail/MailError.h"
#include "platform/mail/Pop3Client.h"
#include "service/mail/Imap.h"
#include "service/mail/Message.h"
#include "service/mail/Pop3.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;
namespace mail = platform::mail;

namespace {

// Each test gets its own tvtest::TempRoot, which is kept alive for the whole test body.
class ScriptedServerTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

// Returns the code of the Exception that Connect throws, or 0 when the connection succeeds, so
// that tests can compare it with EXPECT_EQ; exceptions of any other type propagate.
std::uint32_t ConnectError(MailProtocol& session, const wchar_t* server, bool secure) {
    try {
        session.Connect(server, secure);
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return 0;
}

TEST_F(ScriptedServerTest, SecurePop3TriesImplicitTlsWhenStlsIsRefused) {
    mailtest::ScriptedServer server("pop3-no-stls", "127.0.0.11");
    Pop3 session;
    session.Connect(L"127.0.0.11", true);
    session.Login(L"user", L"secret");
    const std::string received = server.Received();
    // The first "connection on 995" note splits the log: everything before it was sent over the
    // clear connection, everything after it over TLS.
    auto tls = received.find("connection on 995");
    ASSERT_NE(tls, std::string::npos) << received;
    // Nothing but STLS went over the clear connection.
    EXPECT_THAT(received.substr(0, tls), Not(HasSubstr("USER")));
    EXPECT_THAT(received.substr(tls), HasSubstr("USER user"));
}

// Each scenario has its own block, so its server and session end before the next one starts.
TEST_F(ScriptedServerTest, RefusedStlsNeverFallsBackToClearText) {
    {
        mailtest::ScriptedServer server("pop3-no-stls-only", "127.0.0.12");
        Pop3 session;
        // The secure connect must fail with kErrorSecureNotSupported instead of going on in clear,
        // and no USER may reach the server.
        EXPECT_EQ(ConnectError(session, L"127.0.0.12", true), mail::kErrorSecureNotSupported);
        EXPECT_THAT(server.Received(), Not(HasSubstr("USER")));
    }
    {
        // Data that came in clear with the STLS answer is not taken as the server's.
        mailtest::ScriptedServer server("pop3-stls-inject", "127.0.0.13");
        Pop3 session;
        // The injected data must end the connect with kErrorProtocol, and no login is sent after
        // it.
        EXPECT_EQ(ConnectError(session, L"127.0.0.13", true), mail::kErrorProtocol);
        EXPECT_THAT(server.Received(), Not(HasSubstr("USER")));
    }
}

TEST_F(ScriptedServerTest, Pop3SizesAreCheckedBeforeAnythingIsAllocated) {
    mailtest::ScriptedServer server("pop3-sizes", "127.0.0.14");
    Pop3 session;
    session.Connect(L"127.0.0.14", false);
    session.Login(L"user", L"secret");
    try {
        // Message 1 is announced at 4000000000 bytes; the refusal must come before RETR 1 is sent,
        // as the check after this block shows.
        session.GetMessage(1);
        FAIL() << "a message of 4000000000 bytes was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), mail::kErrorMessageTooLarge);
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(147 mail)"));
    }
    EXPECT_THAT(server.Received(), Not(HasSubstr("RETR 1")));

    // A text longer than the announced size, even twice, is taken whole, as is a shorter one.
    auto longer = session.GetMessage(2);
    EXPECT_EQ(longer->GetHeader(L"Subject"), L"long");
    EXPECT_EQ(longer->GetBodyText(), L"xxxxxxxxxxxxxxxxxxxx\r\n");
    EXPECT_THAT(session.GetMessage(3)->GetBodyText(), HasSubstr(L"hi"));
    // The server lists no UTF8 among its capabilities: none is asked for.
    EXPECT_THAT(server.Received(), HasSubstr("CAPA"));
    EXPECT_THAT(server.Received(), Not(HasSubstr("UTF8")));

    // A second connection to the same server through the lower Pop3Client layer, which returns
    // result objects instead of throwing.
    mail::Pop3Client client;
    ASSERT_TRUE(client.Connect("127.0.0.14", 110, mail::Security::None, std::chrono::seconds(30)));
    ASSERT_TRUE(client.Login("user", "secret"));
    // The announced size is 10, while Retrieve returns 39 bytes (15 for the Subject line, 2 for
    // the blank line, 20 x's and a CRLF), so the size does not cut the text.
    EXPECT_EQ(client.MessageSize(2), 10u);
    EXPECT_EQ(client.Retrieve(2), "Subject: long\r\n\r\n" + std::string(20, 'x') + "\r\n");
    EXPECT_EQ(client.Retrieve(3), "Subject: s\r\n\r\nhi\r\n");
}

TEST_F(ScriptedServerTest, ImapSizeIsCheckedBeforeTheFetch) {
    mailtest::ScriptedServer server("imap-huge", "127.0.0.17");
    Imap session;
    session.Connect(L"127.0.0.17", false);
    session.Login(L"user", L"secret");
    session.SelectMailbox(L"INBOX");
    try {
        session.GetMessage(1);
        FAIL() << "a message of 4000000000 bytes was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), mail::kErrorMessageTooLarge);
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(326 mail)"));
    }
    // No BODY request may reach the server: the oversized message is refused before its text is
    // fetched.
    EXPECT_THAT(server.Received(), Not(HasSubstr("BODY")));
}

TEST_F(ScriptedServerTest, ListLeavesOutUnselectableAndDotMailboxes) {
    mailtest::ScriptedServer server("imap-list", "127.0.0.16");
    Imap session;
    session.Connect(L"127.0.0.16", false);
    session.Login(L"user", L"secret");
    // Unselectable and dot-named mailboxes are expected to be dropped, and a non-ASCII name is
    // expected to come back as wide text.
    EXPECT_THAT(session.ListMailboxes(), ::testing::ElementsAre(L"INBOX", L"Sent Items", L"Entwürfe"));
    // The "%" pattern asks only for mailboxes at the top level.
    EXPECT_THAT(server.Received(), HasSubstr("LIST \"\" \"%\""));
}

TEST_F(ScriptedServerTest, AFailedCloseIsLoggedAndTheSessionStillEnds) {
    mailtest::ScriptedServer server("imap-list", "127.0.0.21");  // answers CLOSE with BAD
    {
        Imap session;
        session.Connect(L"127.0.0.21", false);
        session.Login(L"user", L"secret");
        session.SelectMailbox(L"INBOX");
    }
    // Reads the whole log as bytes through istreambuf_iterator; the wide log path is converted
    // with PathFromWide.
    std::ifstream in(PathFromWide(GetLogPath()), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(log, HasSubstr("Error unselecting imap mailbox"));
    EXPECT_THAT(server.Received(), HasSubstr("CLOSE"));
    EXPECT_THAT(server.Received(), HasSubstr("LOGOUT"));
}

TEST_F(ScriptedServerTest, AnEmptyMailboxListFailsAtTheFirstRequest) {
    mailtest::ScriptedServer server("imap-empty-list", "127.0.0.20");
    Imap session;
    session.Connect(L"127.0.0.20", false);
    session.Login(L"user", L"secret");
    try {
        session.ListMailboxes();
        FAIL() << "an empty list was returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), mail::kErrorNoMoreMailboxes);
        // The whole message is compared: "Error: ", the code, the error text converted from UTF-8
        // to wide, and the parenthesised suffix.
        EXPECT_EQ(e.GetMessage(), L"Error: " + std::to_wstring(mail::kErrorNoMoreMailboxes) + L" " +
                                      ToWide(mail::ErrorText(mail::kErrorNoMoreMailboxes), CP_UTF8) + L" (409 mail)");
    }
}

TEST_F(ScriptedServerTest, CancelEndsABlockedRequestAtOnce) {
    mailtest::ScriptedServer server("imap-silent", "127.0.0.15");
    // The session is held in a unique_ptr so that it can be destroyed at a chosen point, after the
    // worker ends and before the time is measured.
    auto session = std::make_unique<Imap>();
    session->Connect(L"127.0.0.15", false);
    session->Login(L"user", L"secret");

    std::uint32_t code = 0;
    std::wstring text;
    // The worker blocks in ListMailboxes because the server never answers; code and text are
    // written only there and read only after join, so no lock is needed.
    std::thread worker([&] {
        try {
            session->ListMailboxes();
        } catch (const Exception& e) {
            code = e.GetCode();
            text = e.GetMessage();
        }
    });
    // Seeing " LIST " on the server side means the request is already out and the worker waits for
    // its answer, so Cancel hits a blocked request and not one still unsent.
    EXPECT_TRUE(server.WaitForReceived(" LIST ")) << server.Received();
    const auto cancelled = std::chrono::steady_clock::now();
    session->Cancel();
    worker.join();
    session.reset();  // no LOGOUT is waited for on a cancelled session
    // The measured time covers Cancel, join and the session's destruction together.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    EXPECT_EQ(code, mail::kErrorCancelled);
    EXPECT_THAT(text, HasSubstr(L"(409 mail)"));
}

TEST_F(ScriptedServerTest, ASilentServerTimesOut) {
    mailtest::ScriptedServer server("pop3-silent", "127.0.0.19");
    mail::Pop3Client client;
    // The product waits 30 seconds; the time-out is a parameter of the layer.
    ASSERT_TRUE(client.Connect("127.0.0.19", 110, mail::Security::None, std::chrono::seconds(1)));
    const auto started = std::chrono::steady_clock::now();
    const auto count = client.MessageCount();
    // MessageCount returns a result that converts to false on error and carries its code in
    // GetError().
    ASSERT_FALSE(count);
    EXPECT_EQ(count.GetError().code, mail::kErrorTimedOut);
    // Also where only the code travels, it reads as words.
    EXPECT_EQ(Exception(count.GetError().code, 7, L"mail").GetMessage(),
              L"The server did not answer in time 2147755852 (7 mail)");
    const auto waited = std::chrono::steady_clock::now() - started;
    // Bounds around the 1 s time-out: at least 900 ms shows that the wait really took place, and
    // under 3 s shows that it was not the 30 s default.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(ScriptedServerTest, CancelAlsoEndsAPop3Request) {
    mailtest::ScriptedServer server("pop3-silent", "127.0.0.18");
    mail::Pop3Client client;
    ASSERT_TRUE(client.Connect("127.0.0.18", 110, mail::Security::None, std::chrono::seconds(30)));
    // Login blocks on the main thread while this thread waits for CAPA and then cancels from
    // outside.
    std::thread canceller([&] {
        // The login's first request.
        EXPECT_TRUE(server.WaitForReceived("CAPA")) << server.Received();
        client.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto login = client.Login("user", "secret");
    canceller.join();
    ASSERT_FALSE(login);
    EXPECT_EQ(login.GetError().code, mail::kErrorCancelled);
    // The 2 s bound shows that Cancel ended the login, not the 30 s time-out given to Connect.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// Only message text may be longer than a response line's bound: a line without end, or a literal
// announced larger, ends the session with a line that says so, before the client holds it all.
TEST_F(ScriptedServerTest, ResponseLinesAndOtherLiteralsAreBounded) {
    {
        mailtest::ScriptedServer server("imap-endless-line", "127.0.0.22");
        Imap session;
        try {
            // The greeting itself never ends, so Connect must fail before it holds more than the
            // 1048576-byte bound.
            session.Connect(L"127.0.0.22", false);
            FAIL() << "a greeting without end was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), mail::kErrorProtocol);
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"a response line from the server is longer than 1048576 bytes"));
            EXPECT_THAT(e.GetMessage(), HasSubstr(L"(229 mail)"));
        }
    }
    // This second server is outside any block, so it lives until the end of the test.
    mailtest::ScriptedServer server("imap-big-literal", "127.0.0.23");
    Imap session;
    session.Connect(L"127.0.0.23", false);
    session.Login(L"user", L"secret");
    try {
        // A literal of 2000000 bytes in the LIST answer is not message text, so it must end the
        // session with kErrorProtocol.
        session.ListMailboxes();
        FAIL() << "a mailbox name of 2000000 bytes was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), mail::kErrorProtocol);
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"the server announced a literal of 2000000 bytes"));
    }
}

// A server that answers one byte a second, each in time for the wait before it, is given the
// time-out once for the whole request.
TEST_F(ScriptedServerTest, ADrippingAnswerTimesOutAsAWhole) {
    // ASSERT_FALSE inside a lambda returns only from the lambda, so the later checks of that call
    // are skipped while the test goes on to the next protocol.
    const auto expectTimedOutWithin = [](const auto& result, std::chrono::steady_clock::time_point started) {
        const auto waited = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(result);
        EXPECT_EQ(result.GetError().code, mail::kErrorTimedOut);
        // With the 2 s time-out, at least 1900 ms must pass; the 7 s upper bound leaves room for
        // slack.
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_LT(waited, std::chrono::seconds(7));
    };
    {
        SCOPED_TRACE("POP3");
        mailtest::ScriptedServer server("pop3-drip", "127.0.0.24");
        mail::Pop3Client client;
        ASSERT_TRUE(client.Connect("127.0.0.24", 110, mail::Security::None, std::chrono::seconds(2)));
        // Timing starts after Connect, so only the request under test is measured.
        const auto started = std::chrono::steady_clock::now();
        expectTimedOutWithin(client.Login("user", "secret"), started);
    }
    {
        SCOPED_TRACE("IMAP");
        mailtest::ScriptedServer server("imap-drip", "127.0.0.25");
        mail::ImapClient client;
        ASSERT_TRUE(client.Connect("127.0.0.25", 143, mail::Security::None, std::chrono::seconds(2)));
        // The IMAP login must succeed; the timed request is Select.
        ASSERT_TRUE(client.Login("user", "secret"));
        const auto started = std::chrono::steady_clock::now();
        expectTimedOutWithin(client.Select("INBOX"), started);
    }
}

// Without MOVE among the server's capabilities a move is a copy and a deletion flag, as before.
TEST_F(ScriptedServerTest, WithoutMoveOfferedAMoveCopiesAndFlagsDeleted) {
    mailtest::ScriptedServer server("imap-no-move", "127.0.0.26");
    {
        Imap session;
        session.Connect(L"127.0.0.26", false);
        session.Login(L"user", L"secret");
        session.SelectMailbox(L"INBOX");
        // Without MOVE, each of the two moves must become a COPY and a STORE +FLAGS.SILENT
        // (\Deleted).
        session.MoveMessage(2, L"Archive");
        session.MoveMessage(3, L"Archive");
        // The numbers stay: nothing left the mailbox yet.
        EXPECT_EQ(session.GetMessageUid(3), L"7_103");
    }
    const std::string received = server.Received();
    EXPECT_THAT(received, HasSubstr("CAPABILITY"));
    EXPECT_THAT(received, HasSubstr("COPY 2 Archive"));
    EXPECT_THAT(received, HasSubstr("STORE 2 +FLAGS.SILENT (\\Deleted)"));
    EXPECT_THAT(received, HasSubstr("COPY 3 Archive"));
    EXPECT_THAT(received, Not(HasSubstr("MOVE")));
    // find and rfind give the same position only when CAPABILITY occurs exactly once, so the
    // second move must reuse the answer to the first request.
    EXPECT_EQ(received.find("CAPABILITY"), received.rfind("CAPABILITY")) << "asked once per connection";
    // Under IMAP, CLOSE expunges the messages flagged \Deleted, so it has to be sent when the
    // session ends.
    EXPECT_THAT(received, HasSubstr("CLOSE"));
}

}  // namespace
