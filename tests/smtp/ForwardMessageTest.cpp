// The forward action through real SMTP servers (aiosmtpd scenarios), run by an action list as the
// account check runs it.
#include "SmtpTestServer.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionList.h"
#include "platform/mime/MimeMessage.h"
#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "platform/smtp/SmtpSubmission.h"
#include "service/accounts/Config.h"
#include "service/accounts/Pop3Queue.h"
#include "support/DovecotPeer.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class ForwardMessageTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    // Runs a default forward action on the message through an action list.
    void Forward(const std::string& raw, const ForwardMessageSettings& settings = {}) {
        ActionList list;
        list.Add(std::make_shared<ForwardMessage>(settings));
        auto message = tvtest::ParseText(raw);
        std::shared_ptr<MailProtocol> protocol;
        list.Run(message, protocol, config_);
    }

    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }

    tvtest::TempRoot root_;
    Config config_;
};

// The defaults answer the sender: To is the original From, From the original To, "Re: " before the
// subject, the body quoted with CRLF line ends, and the mark of an automatic reply.
TEST_F(ForwardMessageTest, DefaultsReplyToTheSender) {
    smtptest::SmtpTestServer server("open", "127.0.0.61");
    config_.smtpServer = L"127.0.0.61";
    Forward(tvtest::MessageFixture("plain.eml"));

    const auto received = server.Messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].from, "bob@example.com");
    EXPECT_THAT(received[0].to, ElementsAre("alice@example.org"));
    auto sent = tvtest::ParseText(received[0].data);
    EXPECT_EQ(sent->GetHeader(L"To"), L"Alice Example <alice@example.org>");
    EXPECT_EQ(sent->GetHeader(L"From"), L"bob@example.com");
    EXPECT_EQ(sent->GetHeader(L"Subject"), L"Re: Plain hello");
    EXPECT_EQ(sent->GetHeader(L"Auto-Submitted"), L"auto-replied");
    EXPECT_THAT(received[0].data, HasSubstr("\r\n\r\nThank you for your message.\r\n\r\n> Hello Bob,\r\n> "));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Forwarding message"));
}

// Authentication is used only when switched on: a stored user name alone sends no AUTH.
TEST_F(ForwardMessageTest, AuthenticationOnlyWhenSwitchedOn) {
    smtptest::SmtpTestServer server("auth-optional", "127.0.0.62");
    config_.smtpServer = L"127.0.0.62";
    config_.smtpSecure = true;
    config_.smtpUserName = L"sender";
    config_.smtpPassword = L"sender-secret";
    Forward(tvtest::MessageFixture("plain.eml"));
    EXPECT_THAT(server.Commands(), Not(HasSubstr("AUTH")));

    config_.smtpAuthenticated = true;
    Forward(tvtest::MessageFixture("plain.eml"));
    EXPECT_EQ(server.Messages().size(), 2u);
    EXPECT_EQ(Count(server.Commands(), " AUTH "), 1u) << server.Commands();
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Forwarding message", "Forwarding message"));
}

TEST_F(ForwardMessageTest, AuthenticationAgainstAServerThatRequiresIt) {
    smtptest::SmtpTestServer server("auth-required", "127.0.0.63");
    config_.smtpServer = L"127.0.0.63";
    config_.smtpSecure = true;
    config_.smtpAuthenticated = true;
    config_.smtpUserName = L"sender";
    config_.smtpPassword = L"sender-secret";
    Forward(tvtest::MessageFixture("plain.eml"));
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_THAT(server.Commands(), HasSubstr("587 tls AUTH "));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Forwarding message"));
}

// Values from the message cannot add a header or a recipient: an encoded line break in the Subject
// stays inside the one Subject line.
TEST_F(ForwardMessageTest, EncodedLineBreakInTheSubjectAddsNoHeader) {
    smtptest::SmtpTestServer server("open", "127.0.0.64");
    config_.smtpServer = L"127.0.0.64";
    Forward("From: Alice <alice@example.org>\r\nTo: bob@example.com\r\n"
            "Subject: =?utf-8?q?Hi=0D=0ABcc:_v@x?=\r\n\r\nbody\r\n");
    const auto received = server.Messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0].to, ElementsAre("alice@example.org"));
    const std::string headers = received[0].data.substr(0, received[0].data.find("\r\n\r\n"));
    EXPECT_THAT(headers, Not(HasSubstr("\nBcc")));
    EXPECT_EQ(tvtest::ParseText(received[0].data)->GetHeader(L"Bcc"), L"");
    EXPECT_THAT(ToNarrow(tvtest::ParseText(received[0].data)->GetHeader(L"Subject"), CP_UTF8), HasSubstr("Bcc: v@x"));
}

// A sender's name in encoded words that holds a comma ("Müller, Hans", as mail programs write a
// name in the form "last, first") is one name: the answer goes to the sender's address, once.
TEST_F(ForwardMessageTest, AnEncodedNameWithACommaIsOneName) {
    smtptest::SmtpTestServer server("open", "127.0.0.67");
    config_.smtpServer = L"127.0.0.67";
    Forward("From: =?UTF-8?Q?M=C3=BCller=2C_Hans?= <hans@example.de>\r\nTo: bob@example.com\r\n"
            "Subject: comma\r\n\r\nbody\r\n");
    const auto received = server.Messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0].to, ElementsAre("hans@example.de"));
    // The answer's To header, read back, names the one address.
    const std::wstring to = tvtest::ParseText(received[0].data)->GetHeader(L"To");
    EXPECT_EQ(platform::mime::BareAddress(to).value_or(L""), L"hans@example.de") << ToNarrow(to, CP_UTF8);
}

// A refused recipient and a recipient that evaluates to no address fail the action with clear
// lines; the second sends nothing at all.
TEST_F(ForwardMessageTest, RecipientRefusedOrMissing) {
    smtptest::SmtpTestServer refusing("rcpt-550", "127.0.0.65");
    config_.smtpServer = L"127.0.0.65";
    Forward(tvtest::MessageFixture("plain.eml"));
    EXPECT_THAT(refusing.Messages(), IsEmpty());
    EXPECT_THAT(servicetest::LogTexts(),
                ElementsAre("Forwarding message", "Error sending message to Alice Example <alice@example.org> from bob@example.com",
                            "Error: The SMTP server refused the recipient: 550 5.1.1 <alice@example.org>: no such user here (70 smtp)"));

    smtptest::SmtpTestServer open("open", "127.0.0.66");
    config_.smtpServer = L"127.0.0.66";
    Forward("To: bob@example.com\r\nSubject: no sender\r\n\r\nbody\r\n");
    EXPECT_THAT(open.Commands(), Not(HasSubstr("MAIL")));
    EXPECT_THAT(open.Messages(), IsEmpty());
    const auto texts = servicetest::LogTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), "Error: The message has no recipient address (70 smtp)");
}

// A POP3 account that forwards and then deletes. When the SMTP server cannot take the message now
// (nothing listens, it never answers, it answers "not now" with 4xx) the delete does not run: the
// message stays on the mail server and is forwarded at the next check, once. A refusal for good
// (5xx) is the message's own failure: the delete runs after it, as before.
TEST_F(ForwardMessageTest, AForwardTheServerCannotTakeNowKeepsTheMessageOnTheMailServer) {
    struct Case {
        const char* scenario;  // null: nothing listens
        const char* address;  // of the SMTP server, and of the open one that takes the message later
        bool kept;
        std::string failure;  // in the log
    };
    const Case cases[] = {
        {nullptr, "127.0.0.74", true, "Error: The SMTP server refused the connection"},
        {nullptr, "no-such-host.invalid", true, "no-such-host.invalid"},
        {"silent", "127.0.0.75", true, "Error: The SMTP server did not answer in time"},
        {"greeting-421", "127.0.0.76", true, "421 4.3.2 too busy, try again later"},
        {"rcpt-451", "127.0.0.77", true, "451 4.3.0 <sender@example.com>: mailbox busy, try again later"},
        {"rcpt-550", "127.0.0.78", false, "550 5.1.1 <sender@example.com>: no such user here"},
        {"greeting-554", "127.0.0.79", false, "554 5.3.2 no SMTP service here today"},
    };
    struct ShortLimits {
        ShortLimits() {
            platform::smtp::SetLimitsForTesting(
                platform::smtp::Limits{std::chrono::seconds(2), std::chrono::seconds(1), std::chrono::seconds(5)});
        }
        ~ShortLimits() { platform::smtp::SetLimitsForTesting(std::nullopt); }
    } limits;
    const std::string kept = "Message 1 of 1 stays on the server and is handled again at the next check: ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario ? c.scenario : "nothing listens");
        const auto account = mailtest::NewAccount();
        mailtest::Seed(account, "INBOX", mailtest::SampleMessage("forwarded"));
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Forwarding";
        queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        queue->Actions().Add(std::make_shared<ForwardMessage>());
        queue->Actions().Add(std::make_shared<DeleteMessage>());
        config_.smtpServer = ToWide(c.address);
        std::optional<smtptest::SmtpTestServer> failing;
        if (c.scenario) failing.emplace(c.scenario, c.address);
        const std::size_t linesBefore = servicetest::LogTexts().size();

        EXPECT_EQ(queue->Process(false, config_), !c.kept);
        auto lines = servicetest::LogTexts();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(linesBefore));
        const auto failure = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.failure) != std::string::npos;
        });
        ASSERT_NE(failure, lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(failure->starts_with(kept), c.kept) << *failure;
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), c.kept ? 1u : 0u);
        if (!c.kept) continue;

        failing.reset();
        // A name that did not resolve: the server is found at its address once the network is back.
        if (!c.scenario && std::string(c.address).ends_with(".invalid")) config_.smtpServer = L"127.0.0.80";
        smtptest::SmtpTestServer open("open", ToNarrow(config_.smtpServer, CP_UTF8));
        EXPECT_TRUE(queue->Process(false, config_));
        EXPECT_EQ(open.Messages().size(), 1u);
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
        EXPECT_TRUE(queue->Process(false, config_));
        EXPECT_EQ(open.Messages().size(), 1u);
    }
}

}  // namespace
