// The network trace of the sessions, against the Dovecot peer.
#include "support/DovecotPeer.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "service/mail/Imap.h"
#include "service/mail/Pop3.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tracing is turned on before Connect, so the greeting and the login fall inside the trace. The
// same steps run for both protocols, and the test then expects both conversations in the one trace
// file.
template <typename Session>
void TraceOneCheck(const mailtest::Account& account) {
    Session session;
    session.EnableTrace();
    session.Connect(L"localhost", true);
    session.Login(ToWide(account.user), ToWide(account.password));
    session.SelectMailbox(L"INBOX");
    EXPECT_EQ(session.GetMessageCount(), 1);
    session.GetMessageUid(1);
}

TEST(TraceTest, RecordsTheConversationInHexButNeverTheCredentials) {
    tvtest::TempRoot root;
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", mailtest::SampleMessage("traced"));

    TraceOneCheck<Imap>(account);
    TraceOneCheck<Pop3>(account);

    const auto path = PathFromWide(GetTracePath());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, read for the group,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    EXPECT_THAT(ReadFile(PathFromWide(GetLogPath())), HasSubstr("Tracing to file " + path.string()));

    const std::string trace = ReadFile(path);
    EXPECT_THAT(trace, HasSubstr("2a 20 4f 4b"));  // "* OK", the IMAP greeting
    EXPECT_THAT(trace, HasSubstr("2b 4f 4b"));     // "+OK", the POP3 greeting
    EXPECT_THAT(trace, HasSubstr("STAT"));
    // The login exchange must be replaced by this marker, so that neither the account's user and
    // password nor the commands that carry them appear.
    EXPECT_THAT(trace, HasSubstr("(login data not shown)"));
    EXPECT_THAT(trace, Not(HasSubstr(account.password)));
    EXPECT_THAT(trace, Not(HasSubstr(account.user)));
    EXPECT_THAT(trace, Not(HasSubstr("1 LOGIN")));
    EXPECT_THAT(trace, Not(HasSubstr("USER")));
    EXPECT_THAT(trace, Not(HasSubstr("PASS")));
}

TEST(TraceTest, ATraceThatCannotStartFailsTheSession) {
    tvtest::TempRoot root;
    // A directory at the trace path means the trace file cannot be opened, so EnableTrace must
    // throw for both protocols.
    std::filesystem::create_directories(PathFromWide(GetTracePath()));  // a folder in its place
    try {
        Imap session;
        session.EnableTrace();
        FAIL() << "the trace started";
    } catch (const Exception& e) {
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(357 mail)"));
    }
    try {
        Pop3 session;
        session.EnableTrace();
        FAIL() << "the trace started";
    } catch (const Exception& e) {
        EXPECT_THAT(e.GetMessage(), HasSubstr(L"(175 mail)"));
    }
}

}  // namespace
