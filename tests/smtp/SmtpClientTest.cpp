// The SMTP client against real SMTP servers (aiosmtpd) playing scenarios, each on its own loopback
// address with the test CA of scripts/with-peers.sh.
#include "SmtpTestServer.h"

#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "platform/curl/CurlLibrary.h"
#include "platform/curl/TransferErrors.h"
#include "platform/smtp/SmtpSubmission.h"
#include "service/mail/MimeBuilder.h"
#include "service/mail/SMTPException.h"
#include "service/mail/SmtpClient.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace curl = platform::curl;

namespace {

constexpr const wchar_t* kTo = L"\"Bob B\" <bob@example.com>";
constexpr const wchar_t* kFrom = L"Alice <alice@example.org>";
// This is the line the client logs when a send fails, built from the To and From headers as they
// were set on the message.
constexpr const char* kSendingLine = "Error sending message to \"Bob B\" <bob@example.com> from Alice <alice@example.org>";

struct Login {
    std::wstring user;
    std::wstring password;
};
// The "auth-required" scenario accepts this login and refuses the same user with a different
// password.
const Login kGoodLogin{L"sender", L"sender-secret"};

// Prepare runs before any header or text is set, just as in the builder tests.
std::unique_ptr<MimeBuilder> NewMessage(const std::wstring& subject = L"Forwarded", const std::wstring& body = L"Hello") {
    auto message = std::make_unique<MimeBuilder>();
    message->Prepare();
    message->SetHeader(L"To", kTo);
    message->SetHeader(L"From", kFrom);
    message->SetHeader(L"Subject", subject);
    message->SetText(body);
    return message;
}

class SmtpClientTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    // The forward action's calls: construct, connect, authenticate when a login is given, send.
    // The exception thrown, if any.
    std::optional<SMTPException> Forward(const std::string& server, bool secure, const std::optional<Login>& login,
                                         MimeBuilder& message) {
        // The client lives only inside the try block, so its destructor has run before the result
        // is returned. Connect's second argument says whether a login will follow, and the third
        // asks for a secure connection.
        try {
            SmtpClient client;
            client.Connect(ToWide(server), login.has_value(), secure);
            if (login) client.Authenticate(login->user, login->password);
            client.Send(message);
        } catch (const SMTPException& e) {
            // The caught exception is returned as a copy, so its code and message can be checked
            // after the client is gone.
            return e;
        }
        return std::nullopt;
    }

    std::optional<SMTPException> Forward(const std::string& server, bool secure, const std::optional<Login>& login = {}) {
        // The message is a temporary that lives until the end of this full expression, which is
        // longer than the send takes.
        return Forward(server, secure, login, *NewMessage());
    }

    tvtest::TempRoot root_;
};

// The text that was sent, and what the server received of it, agree byte for byte.
TEST_F(SmtpClientTest, MessageArrivesIntactInClearAndWithStartTls) {
    smtptest::SmtpTestServer server("open", "127.0.0.21");
    const std::wstring longLine(1500, L'x');
    // The body covers lines made of ".", ".x" and "..", a 1500-character line, a non-ASCII
    // character and a final "." with no line end. Each of these has to survive the SMTP transfer
    // unchanged.
    const std::wstring body = L"Dear Bob,\r\n.\r\n.x\r\n..\r\n" + longLine + L"\r\nline \u00e9\r\n.";
    auto message = NewMessage(L"Gr\u00fc\u00dfe aus K\u00f6ln \u2013 \u65e5\u672c", body);
    // The message is exported once, before either send. Both received copies must equal this text
    // byte for byte, so the export and the two sends must produce the same bytes.
    const std::string sent = message->Export();

    // Not secure uses port 25 in clear. Secure uses 587 with STARTTLS, as the command checks below
    // show.
    for (bool secure : {false, true}) {
        EXPECT_EQ(Forward("127.0.0.21", secure, std::nullopt, *message), std::nullopt);
    }
    const auto received = server.Messages();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& one : received) {
        EXPECT_EQ(one.from, "alice@example.org");
        EXPECT_THAT(one.to, ElementsAre("bob@example.com"));
        EXPECT_EQ(one.data, sent);
        for (std::size_t at = one.data.find('\n'); at != std::string::npos; at = one.data.find('\n', at + 1)) {
            ASSERT_EQ(one.data[at - 1], '\r');
        }
        auto parsed = tvtest::ParseText(one.data);
        EXPECT_EQ(parsed->GetHeader(L"Subject"), L"Gr\u00fc\u00dfe aus K\u00f6ln \u2013 \u65e5\u672c");
        // The parsed body equals the set body plus the builder's CRLF, so the final "." line
        // arrived as text.
        EXPECT_EQ(parsed->GetBodyText(), body + L"\r\n");
    }
    // In clear on 25; on 587 nothing but EHLO and STARTTLS before TLS.
    const std::string commands = server.Commands();
    // Each recorded command is prefixed with the port and with "clear" or "tls".
    EXPECT_THAT(commands, HasSubstr("25 clear MAIL FROM:<alice@example.org>"));
    EXPECT_THAT(commands, HasSubstr("587 clear STARTTLS"));
    EXPECT_THAT(commands, HasSubstr("587 tls MAIL FROM:<alice@example.org>"));
    EXPECT_THAT(commands, Not(HasSubstr("587 clear MAIL")));
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

// This server refuses port 587. A secure try falls back to implicit TLS on 465 and the message
// arrives there.
TEST_F(SmtpClientTest, SecureServerThatRefusesTheSubmissionPortIsReachedOnImplicitTls) {
    smtptest::SmtpTestServer server("implicit-only", "127.0.0.22");
    EXPECT_EQ(Forward("127.0.0.22", true), std::nullopt);
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_THAT(server.Commands(), HasSubstr("465 tls MAIL FROM:<alice@example.org>"));

    // Not secure: port 25 only, never a try with TLS.
    const auto e = Forward("127.0.0.22", false);
    ASSERT_TRUE(e);
    // Without secure the client tries port 25 only. That port is refused, the failure is a connect
    // failure (30 smtp), and no second message arrives.
    EXPECT_EQ(e->GetCode(), curl::kSmtpConnectionRefused);
    EXPECT_THAT(e->GetMessage(), EndsWith(L" (30 smtp)"));
    EXPECT_EQ(server.Messages().size(), 1u);
}

TEST_F(SmtpClientTest, LoginHappensUnderTlsAndOnlyWhenAsked) {
    smtptest::SmtpTestServer server("auth-optional", "127.0.0.23");
    EXPECT_EQ(Forward("127.0.0.23", true, kGoodLogin), std::nullopt);
    // Secure without authentication: the server sees no AUTH, and still takes the message.
    EXPECT_EQ(Forward("127.0.0.23", true), std::nullopt);
    EXPECT_EQ(server.Messages().size(), 2u);
    const std::string commands = server.Commands();
    std::size_t auths = 0;
    // The spaces around AUTH keep the count to the command itself, as it follows the "587 tls"
    // prefix.
    for (auto at = commands.find(" AUTH "); at != std::string::npos; at = commands.find(" AUTH ", at + 1)) ++auths;
    EXPECT_EQ(auths, 1u) << commands;
    EXPECT_THAT(commands, HasSubstr("587 tls AUTH "));
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

TEST_F(SmtpClientTest, LoginAgainstServerWithoutAuthenticationLogsOnceAndSends) {
    smtptest::SmtpTestServer server("open", "127.0.0.24");
    // The open scenario offers no AUTH. A requested login is then skipped with a log line, once
    // per connection, and the message is still sent in both modes.
    for (bool secure : {false, true}) EXPECT_EQ(Forward("127.0.0.24", secure, kGoodLogin), std::nullopt);
    EXPECT_EQ(server.Messages().size(), 2u);
    EXPECT_THAT(server.Commands(), Not(HasSubstr("AUTH")));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("The SMTP server does not support authentication, option ignored",
                                                     "The SMTP server does not support authentication, option ignored"));
}

TEST_F(SmtpClientTest, RefusedLoginFailsAtAuthenticationAndSendsNothing) {
    smtptest::SmtpTestServer server("auth-required", "127.0.0.25");
    // A wrong password is refused with 535 at the authentication step (84 smtp). The exception
    // text does not quote the password, and no MAIL is sent.
    const auto e = Forward("127.0.0.25", true, Login{L"sender", L"Wrong-Pa55"});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), curl::kSmtpLoginFailed);
    EXPECT_THAT(e->GetMessage(), AllOf(HasSubstr(L"Error: The SMTP server refused the login: 535"), EndsWith(L" (84 smtp)")));
    EXPECT_THAT(e->GetMessage(), Not(HasSubstr(L"Wrong-Pa55")));
    EXPECT_THAT(server.Commands(), Not(HasSubstr("MAIL")));
    EXPECT_THAT(server.Messages(), IsEmpty());
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());

    // Without a login the server refuses the sender: a failure of the sending step.
    const auto unauthenticated = Forward("127.0.0.25", true);
    ASSERT_TRUE(unauthenticated);
    // Without a login this server answers MAIL with 530. That counts as a send failure (70 smtp),
    // and the client logs the sending line.
    EXPECT_EQ(unauthenticated->GetCode(), curl::kSmtpSenderRefused);
    EXPECT_THAT(unauthenticated->GetMessage(), AllOf(HasSubstr(L": 530"), EndsWith(L" (70 smtp)")));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre(kSendingLine));
}

// A server whose identity or security cannot be proved never sees a credential or the message.
TEST_F(SmtpClientTest, UnprovenServerFailsAtConnectBeforeAnythingIsSaid) {
    struct Case {
        const char* scenario;
        const char* address;
        std::uint32_t code;
    };
    // One server presents a certificate from a CA the client does not accept, and the other offers
    // no STARTTLS. Both fail at connect, before any AUTH, MAIL or TLS command.
    for (const Case& c : {Case{"unknown-ca", "127.0.0.26", curl::kSmtpCertificateRejected},
                          Case{"no-starttls", "127.0.0.27", curl::kSmtpStartTlsNotOffered}}) {
        smtptest::SmtpTestServer server(c.scenario, c.address);
        const auto e = Forward(c.address, true, kGoodLogin);
        ASSERT_TRUE(e) << c.scenario;
        EXPECT_EQ(e->GetCode(), c.code) << c.scenario;
        EXPECT_THAT(e->GetMessage(), EndsWith(L" (30 smtp)"));
        const std::string commands = server.Commands();
        EXPECT_THAT(commands, Not(HasSubstr("AUTH"))) << commands;
        EXPECT_THAT(commands, Not(HasSubstr("MAIL"))) << commands;
        EXPECT_THAT(commands, Not(HasSubstr(" tls "))) << commands;
        EXPECT_THAT(server.Messages(), IsEmpty());
    }
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

TEST_F(SmtpClientTest, RefusedGreetingFailsAtConnectQuotingTheServer) {
    smtptest::SmtpTestServer server("greeting-554", "127.0.0.28");
    for (bool secure : {false, true}) {
        const auto e = Forward("127.0.0.28", secure, kGoodLogin);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetCode(), curl::kSmtpServiceRefused);
        // The greeting is refused in both modes, and the server's whole reply is quoted in the
        // message.
        EXPECT_EQ(e->GetMessage(),
                  L"Error: The SMTP server refused the session: 554 5.3.2 no SMTP service here today (30 smtp)");
    }
    EXPECT_THAT(server.Commands(), Not(HasSubstr("AUTH")));
}

// A refused send logs the message's headers as set, then throws the sending step's exception.
TEST_F(SmtpClientTest, RefusedSendLogsTheHeadersBeforeTheException) {
    struct Case {
        const char* scenario;
        const char* address;
        std::uint32_t code;
        const wchar_t* reply;
    };
    // The refusal comes at RCPT, at the DATA command and after the data, in that order. Each one
    // is a send failure (70 smtp), and each adds exactly one log line, the sending line.
    for (const Case& c : {Case{"rcpt-550", "127.0.0.29", curl::kSmtpRecipientRefused, L"550 5.1.1 <bob@example.com>: no such user here"},
                          Case{"data-cmd-554", "127.0.0.30", curl::kSmtpDataRefused, L"554 5.7.1 no data accepted from you"},
                          Case{"data-554", "127.0.0.31", curl::kSmtpMessageRefused, L"554 5.6.0 message refused by policy"}}) {
        smtptest::SmtpTestServer server(c.scenario, c.address);
        const auto before = servicetest::LogTexts().size();
        const auto e = Forward(c.address, false);
        ASSERT_TRUE(e) << c.scenario;
        EXPECT_EQ(e->GetCode(), c.code) << c.scenario;
        EXPECT_THAT(e->GetMessage(), AllOf(HasSubstr(c.reply), EndsWith(L" (70 smtp)")));
        const auto log = servicetest::LogTexts();
        ASSERT_EQ(log.size(), before + 1) << c.scenario;
        EXPECT_EQ(log.back(), kSendingLine);
        EXPECT_THAT(server.Messages(), IsEmpty());
    }
}

TEST_F(SmtpClientTest, SilentServerFailsWithinTheLimit) {
    smtptest::SmtpTestServer server("silent", "127.0.0.32");
    // The limits are shortened so that a silent server fails quickly; the last call restores the
    // defaults.
    platform::smtp::SetLimitsForTesting(platform::smtp::Limits{std::chrono::seconds(2), std::chrono::seconds(1), std::chrono::seconds(5)});
    for (bool secure : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        const auto e = Forward("127.0.0.32", secure, kGoodLogin);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetCode(), curl::kSmtpTimedOut);
        EXPECT_THAT(e->GetMessage(), EndsWith(L" (30 smtp)"));
        // A server that never greets fails at connect (30 smtp) within 5 s, in both modes.
        EXPECT_LT(took, std::chrono::seconds(5));
    }
    platform::smtp::SetLimitsForTesting(std::nullopt);
}

// A server that stops answering in the middle of the dialogue, or answers with a reply that never
// ends, is given up once the reply limit has passed; the client does not then wait as long again for
// the answer to its QUIT.
TEST_F(SmtpClientTest, ServerStalledAfterTheGreetingIsLeftWithinTheReplyLimit) {
    constexpr auto kReply = std::chrono::seconds(3);
    for (const auto& [scenario, address] : {std::pair{"stall-mail", "127.0.0.37"}, std::pair{"trickle-mail", "127.0.0.38"}}) {
        SCOPED_TRACE(scenario);
        smtptest::SmtpTestServer server(scenario, address);
        // The reply limit, the second field, is 3 s here.
        platform::smtp::SetLimitsForTesting(platform::smtp::Limits{std::chrono::seconds(2), kReply, std::chrono::seconds(60)});
        const auto start = std::chrono::steady_clock::now();
        const auto e = Forward(address, false);
        const auto took = std::chrono::steady_clock::now() - start;
        // The defaults are restored before the ASSERT below. An ASSERT that fails returns from the
        // test, and it must not leave the short limits in place for later tests.
        platform::smtp::SetLimitsForTesting(std::nullopt);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetCode(), curl::kSmtpTimedOut) << ToNarrow(e->GetMessage());
        // The stall comes after the greeting and after MAIL FROM was recorded, so the timeout
        // belongs to the sending step (70 smtp), not to connect.
        EXPECT_THAT(e->GetMessage(), EndsWith(L" (70 smtp)"));
        EXPECT_THAT(server.Commands(), HasSubstr("25 clear MAIL FROM:<alice@example.org>"));
        // The lower bound shows the client waited out the reply limit instead of giving up early.
        EXPECT_GE(took, kReply);
        // Waiting as long again for the answer to QUIT took twice the limit and a second; a line
        // of a reply that goes on restarted the wait, which held the client until the whole limit.
        EXPECT_LT(took, 2 * kReply) << std::chrono::duration<double>(took).count() << " s";
    }
}

TEST_F(SmtpClientTest, UnreachableServersFailAtConnect) {
    struct Case {
        const char* server;
        bool secure;
        std::uint32_t code;
    };
    // Nothing listens on 127.0.0.33; a secure try goes to 587, then 465.
    for (const Case& c : {Case{"127.0.0.33", false, curl::kSmtpConnectionRefused}, Case{"127.0.0.33", true, curl::kSmtpConnectionRefused},
                          Case{"no-such-host.invalid", false, curl::kSmtpHostNotFound}, Case{"", false, curl::kSmtpBadServerName},
                          Case{"bad host name", false, curl::kSmtpBadServerName}}) {
        const auto e = Forward(c.server, c.secure);
        ASSERT_TRUE(e) << c.server;
        EXPECT_EQ(e->GetCode(), c.code) << c.server;
        EXPECT_THAT(e->GetMessage(), EndsWith(L" (30 smtp)")) << c.server;
    }
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

// A line break or a zero in a server name, user name or password is refused before anything is sent.
TEST_F(SmtpClientTest, LineBreaksInSettingsAreRefusedBeforeAnythingIsSent) {
    // All refusals in this test happen inside the client. The final check expects the server to
    // have recorded no command at all.
    smtptest::SmtpTestServer server("auth-required", "127.0.0.34");
    SmtpClient client;
    // The third name is built with an explicit length of 12 so that it keeps the zero and the "x"
    // after it.
    for (const std::wstring& name : {std::wstring(L"127.0.0.34\r\nMAIL FROM:<x@y>"), std::wstring(L"127.0.0.34\n"),
                                     std::wstring(L"127.0.0.34\0x", 12)}) {
        try {
            client.Connect(name, true, true);
            FAIL() << "took a server name with a line break";
        } catch (const SMTPException& e) {
            EXPECT_EQ(e.GetCode(), curl::kSmtpInvalidArgument);
            EXPECT_THAT(e.GetMessage(), EndsWith(L" (30 smtp)"));
        }
    }
    // A valid connect comes after the refused names, so the logins below are refused at the
    // authentication step (84 smtp). The test still expects no command to reach the server.
    client.Connect(L"127.0.0.34", true, true);
    for (const Login& login : {Login{L"sender\r\nRSET", L"sender-secret"}, Login{L"sender", L"secret\r\nQUIT"},
                               Login{L"sender", std::wstring(L"se\0cret", 7)}}) {
        try {
            client.Authenticate(login.user, login.password);
            FAIL() << "took a login with a line break";
        } catch (const SMTPException& e) {
            EXPECT_EQ(e.GetCode(), curl::kSmtpInvalidArgument);
            EXPECT_THAT(e.GetMessage(), EndsWith(L" (84 smtp)"));
            // The refusal does not quote the password, even when the password itself is what is
            // refused.
            EXPECT_THAT(e.GetMessage(), Not(HasSubstr(L"secret")));
        }
    }
    EXPECT_EQ(server.Commands(), "");
}

// Send without Connect counts as a send failure (70 smtp) with the not-connected code. The sending
// line is still logged.
TEST_F(SmtpClientTest, SendWithoutConnectFailsAsASend) {
    SmtpClient client;
    auto message = NewMessage();
    try {
        client.Send(*message);
        FAIL() << "sent without a server";
    } catch (const SMTPException& e) {
        EXPECT_EQ(e.GetCode(), curl::kSmtpNotConnected);
        EXPECT_THAT(e.GetMessage(), EndsWith(L" (70 smtp)"));
    }
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre(kSendingLine));
}

// The standing sink of scripts/peers/smtp.sh answers for "localhost", the configuration's default.
TEST_F(SmtpClientTest, DefaultServerReachesTheStandingSink) {
    // The subject carries the temporary root's name, so only the messages of this run match. One
    // arrives in clear and one secure, giving exactly two files whose bytes equal the export.
    const std::filesystem::path output = tvtest::PeerSetting("TAVREL_SMTP_OUTPUT");
    auto message = NewMessage(L"To the sink " + ToWide(root_.Path().filename().string()));
    for (bool secure : {false, true}) EXPECT_EQ(Forward("localhost", secure, std::nullopt, *message), std::nullopt);
    std::size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output)) {
        if (entry.path().extension() != ".eml") continue;
        if (tvtest::ReadBytes(entry.path()) == message->Export()) ++found;
    }
    EXPECT_EQ(found, 2u);
}

TEST(SmtpLibrary, CurlIsSetUpOncePerProcess) {
    SmtpClient first;
    SmtpClient second;
    // Earlier tests in the same process have already built clients, so a count of 1 shows the
    // library is set up once per process, not once per client.
    EXPECT_EQ(curl::LibraryInitialisations(), 1);
}

}  // namespace
