// What Dovecot cannot be made to do, against tests/mail/scripted_server.py.
#include "support/ScriptedServer.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "platform/mail/MailError.h"
#include "platform/mail/Pop3Client.h"
#include "service/Imap.h"
#include "service/Message.h"
#include "service/Pop3.h"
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

class ScriptedServerTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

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
    auto tls = received.find("connection on 995");
    ASSERT_NE(tls, std::string::npos) << received;
    // Nothing but STLS went over the clear connection.
    EXPECT_THAT(received.substr(0, tls), Not(HasSubstr("USER")));
    EXPECT_THAT(received.substr(tls), HasSubstr("USER user"));
}

TEST_F(ScriptedServerTest, RefusedStlsNeverFallsBackToClearText) {
    {
        mailtest::ScriptedServer server("pop3-no-stls-only", "127.0.0.12");
        Pop3 session;
        EXPECT_EQ(ConnectError(session, L"127.0.0.12", true), mail::kErrorSecureNotSupported);
        EXPECT_THAT(server.Received(), Not(HasSubstr("USER")));
    }
    {
        // Data that came in clear with the STLS answer is not taken as the server's.
        mailtest::ScriptedServer server("pop3-stls-inject", "127.0.0.13");
        Pop3 session;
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
        session.GetMessage(1);
        FAIL() << "a message of 4000000000 bytes was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), mail::kErrorMessageTooLarge);
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(147 mail)"));
    }
    EXPECT_THAT(server.Received(), Not(HasSubstr("RETR 1")));

    // A text longer than twice the announced size is cut there; a shorter one is taken whole.
    auto cut = session.GetMessage(2);
    EXPECT_EQ(cut->GetHeader(L"Subject"), L"long");
    EXPECT_THAT(cut->GetBodyText(), Not(HasSubstr(L"xxxxx")));
    EXPECT_THAT(session.GetMessage(3)->GetBodyText(), HasSubstr(L"hi"));

    mail::Pop3Client client;
    ASSERT_TRUE(client.Connect("127.0.0.14", 110, mail::Security::None, std::chrono::seconds(30)));
    ASSERT_TRUE(client.Login("user", "secret"));
    EXPECT_EQ(client.MessageSize(2), 10u);
    auto longer = client.Retrieve(2);
    ASSERT_TRUE(longer);
    EXPECT_GT(longer->size(), 20u);  // the service cuts it at twice the announced size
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
    EXPECT_THAT(server.Received(), Not(HasSubstr("BODY")));
}

TEST_F(ScriptedServerTest, ListLeavesOutUnselectableAndDotMailboxes) {
    mailtest::ScriptedServer server("imap-list", "127.0.0.16");
    Imap session;
    session.Connect(L"127.0.0.16", false);
    session.Login(L"user", L"secret");
    EXPECT_THAT(session.ListMailboxes(), ::testing::ElementsAre(L"INBOX", L"Sent Items", L"Entwürfe"));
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
        EXPECT_EQ(e.GetMessage(), L"Error: " + std::to_wstring(mail::kErrorNoMoreMailboxes) + L" " +
                                      ToWide(mail::ErrorText(mail::kErrorNoMoreMailboxes), CP_UTF8) + L" (409 mail)");
    }
}

TEST_F(ScriptedServerTest, CancelEndsABlockedRequestAtOnce) {
    mailtest::ScriptedServer server("imap-silent", "127.0.0.15");
    auto session = std::make_unique<Imap>();
    session->Connect(L"127.0.0.15", false);
    session->Login(L"user", L"secret");

    std::uint32_t code = 0;
    std::wstring text;
    std::thread worker([&] {
        try {
            session->ListMailboxes();
        } catch (const Exception& e) {
            code = e.GetCode();
            text = e.GetMessage();
        }
    });
    EXPECT_TRUE(server.WaitForReceived(" LIST ")) << server.Received();
    const auto cancelled = std::chrono::steady_clock::now();
    session->Cancel();
    worker.join();
    session.reset();  // no LOGOUT is waited for on a cancelled session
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
    ASSERT_FALSE(count);
    EXPECT_EQ(count.GetError().code, mail::kErrorTimedOut);
    // Also where only the code travels, it reads as words.
    EXPECT_EQ(Exception(count.GetError().code, 7, L"mail").GetMessage(),
              L"The server did not answer in time 2147755852 (7 mail)");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(ScriptedServerTest, CancelAlsoEndsAPop3Request) {
    mailtest::ScriptedServer server("pop3-silent", "127.0.0.18");
    mail::Pop3Client client;
    ASSERT_TRUE(client.Connect("127.0.0.18", 110, mail::Security::None, std::chrono::seconds(30)));
    std::thread canceller([&] {
        EXPECT_TRUE(server.WaitForReceived("USER user")) << server.Received();
        client.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto login = client.Login("user", "secret");
    canceller.join();
    ASSERT_FALSE(login);
    EXPECT_EQ(login.GetError().code, mail::kErrorCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
