// The real service program against servers and processes that try to hold it: each account's check
// ends within its bound with a line that says why, and the next account is checked.
#include "support/DovecotPeer.h"
#include "accounts/AccountSupport.h"
#include "support/ScriptedServer.h"
#include "support/ServiceTestSupport.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using servicetest::Child;
using servicetest::CountIn;
using servicetest::LogPath;

using tvtest::QueueOn;

class HostileServerTest : public tvtest::ServiceProgramTest {
protected:
    // Runs "newcheck" with the program and waits for its end; false when it did not end in time.
    bool NewCheck(const std::filesystem::path& program, std::vector<std::string> arguments,
                  std::chrono::seconds limit) {
        arguments.push_back("newcheck");
        Child child(program, arguments, output_.Path());
        return child.WaitForExit(limit).has_value();
    }
};

// A greeting that never ends (the service once grew to gigabytes on it), and servers that answer
// one byte a second (each byte in time for the wait before it, so the service waited for ever). The
// service here gives each request 6 seconds instead of 30 or 60: short enough for the drips to show,
// long enough for the good account's TLS login on a machine busy with other tests (2 seconds were not).
TEST_F(HostileServerTest, EndlessAndDrippingAnswersEndTheirChecksAndTheNextAccountIsChecked) {
    mailtest::ScriptedServer endless("imap-endless-line", "127.0.0.31");
    mailtest::ScriptedServer imapDrip("imap-drip", "127.0.0.32");
    mailtest::ScriptedServer popDrip("pop3-drip", "127.0.0.33");
    const auto good = mailtest::NewAccount();
    mailtest::Seed(good, "INBOX", tvtest::ServedMessageWithSubject("after-the-hostile-ones"));

    Config config;
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Endless line", L"127.0.0.31", false));
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Dripping IMAP", L"127.0.0.32", false));
    config.GetQueues().Add(QueueOn<Pop3Queue>(L"Dripping POP3", L"127.0.0.33", false));
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Good", L"localhost", true, good));
    SaveConfig(config);

    // Requests of 6 seconds, and the rest; a check that hangs never ends.
    ASSERT_TRUE(NewCheck(tvtest::TestProgram("tavrel-service-shortwait"), {"6"}, 90s))
        << servicetest::ReadFile(LogPath());
    const std::string log = servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "a response line from the server is longer than 1048576 bytes"), 1u) << log;
    EXPECT_EQ(CountIn(LogPath(), "The server did not answer in time"), 2u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Processing message after-the-hostile-ones"), 1u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Finished"), 1u) << log;
    EXPECT_THAT(endless.Received(), ::testing::Not(::testing::HasSubstr("LOGIN"))) << "nothing sent after the line";
}

// A server that answers a command with short lines without end: libetpan keeps every one until the
// command's end, and the service grew past 5 GB before the time-out ended it. The answer's bound
// ends the check well before that, with a line that names it, and the next account is checked.
TEST_F(HostileServerTest, AnAnswerOfEndlessLinesEndsItsCheckAndTheNextAccountIsChecked) {
    mailtest::ScriptedServer endless("imap-endless-lines", "127.0.0.135");
    const auto good = mailtest::NewAccount();
    mailtest::Seed(good, "INBOX", tvtest::ServedMessageWithSubject("after-the-endless-lines"));
    Config config;
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Endless lines", L"127.0.0.135", false));
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Good", L"localhost", true, good));
    SaveConfig(config);

    // The product's own time-outs: the bound, not the time, ends the answer.
    ASSERT_TRUE(NewCheck(tvtest::BinaryPath("tavrel-service"), {}, 60s)) << servicetest::ReadFile(LogPath());
    const std::string log = servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "the server's answer to one command is longer than 67108864 bytes or 250000 lines"), 1u)
        << log;
    EXPECT_EQ(CountIn(LogPath(), "Processing message after-the-endless-lines"), 1u) << log;
}

// A POP3 message is taken whole whatever LIST said of its size, and UTF8 is asked for where CAPA
// lists it: such a server otherwise sends a message with raw UTF-8 in its headers as a longer notice
// about it, which the service cut at twice the listed size, saved, and then deleted the original.
TEST_F(HostileServerTest, Pop3MessagesAreSavedWholeWhateverTheirListSizeAndUtf8IsAskedFor) {
    mailtest::ScriptedServer server("pop3-utf8", "127.0.0.136");
    const auto saved = root_.Path() / "saved";
    std::filesystem::create_directories(saved);
    Config config;
    auto pop = QueueOn<Pop3Queue>(L"Sizes", L"127.0.0.136", false);
    pop->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(saved.string()) + L"/? subject ?.eml"}));
    config.GetQueues().Add(pop);
    SaveConfig(config);

    ASSERT_TRUE(NewCheck(tvtest::BinaryPath("tavrel-service"), {}, 60s)) << servicetest::ReadFile(LogPath());
    const std::string log = servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Finished"), 1u) << log;
    const std::string received = server.Received();
    EXPECT_THAT(received, ::testing::HasSubstr("CAPA\nUTF8\nUSER user\n")) << "UTF8 goes before the login";

    std::string original, lying;
    for (const auto& entry : std::filesystem::directory_iterator(saved)) {
        const std::string text = servicetest::ReadFile(entry.path());
        (text.find("lying size") != std::string::npos ? lying : original) = text;
    }
    EXPECT_THAT(original, ::testing::HasSubstr("\r\n\r\nHallo\r\n")) << log;
    EXPECT_THAT(original, ::testing::Not(::testing::HasSubstr("The original"))) << "the notice was saved";
    // 50 bytes listed, nearly 5,000 sent: every line arrived.
    EXPECT_GT(lying.size(), 4900u);
    EXPECT_TRUE(lying.ends_with("\r\nlast line\r\n")) << lying.substr(lying.size() - std::min<std::size_t>(lying.size(), 200));
}

// A message of 10,050 parts: the first 10,000 are read, and the attachments among the 50 left
// unread (here a printer-ready file, the last part) are not printed. One line says so.
TEST_F(HostileServerTest, AMessageOfMorePartsThanAreReadSaysHowManyWereLeftUnread) {
    const auto account = mailtest::NewAccount();
    std::string raw = "From: many@example.com\r\nSubject: many-parts\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=p\r\n\r\n";
    for (int part = 1; part <= 10050; ++part) {
        raw += "--p\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=" +
               std::string(part == 10050 ? "late.prn" : "part") + "\r\n\r\n" + std::to_string(part) + "\r\n";
    }
    raw += "--p--\r\n";
    mailtest::Seed(account, "INBOX", raw);
    Config config;
    auto queue = QueueOn<IMAPQueue>(L"Many parts", L"localhost", true, account);
    queue->Actions().Add(std::make_shared<PrintAttachments>(
        PrintAttachmentsSettings{ToWide(tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")), {}}));
    config.GetQueues().Add(queue);
    SaveConfig(config);

    ASSERT_TRUE(NewCheck(tvtest::BinaryPath("tavrel-service"), {}, 120s)) << servicetest::ReadFile(LogPath());
    const std::string log = servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Processing message many-parts"), 1u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Only the first 10000 parts of the message are read, 50 more are left unread"), 1u)
        << log;
    EXPECT_EQ(CountIn(LogPath(), "late.prn"), 0u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Error"), 0u) << log;
}

// Locks that another process of the group holds: the list of pending deletions and the shared
// state of the event through which a stop or pause reaches a check. Each ends the check that
// waits for it after one bounded wait, however many messages wait, with a line naming it; the
// next account is checked.
TEST_F(HostileServerTest, HeldLocksEndTheCheckWithALine) {
    constexpr std::size_t kMessages = 20;
    const auto deleting = mailtest::NewAccount();
    const auto next = mailtest::NewAccount();
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < kMessages; ++i) {
        messages.push_back(tvtest::ServedMessageWithSubject("to-delete-" + std::to_string(i)));
    }
    mailtest::Seed(deleting, "INBOX", messages);
    mailtest::Seed(next, "INBOX", tvtest::ServedMessageWithSubject("next-account"));
    Config config;
    auto pop = QueueOn<Pop3Queue>(L"Deleting", L"localhost", true, deleting);
    pop->Actions().Add(std::make_shared<DeleteMessage>());
    config.GetQueues().Add(pop);
    config.GetQueues().Add(QueueOn<IMAPQueue>(L"Next", L"localhost", true, next));
    SaveConfig(config);
    const auto service = tvtest::BinaryPath("tavrel-service");
    {
        SCOPED_TRACE("pending deletions");
        const auto lockPath = PathFromWide(GetDatabasePath() + L".pending.lock");
        std::filesystem::create_directories(lockPath.parent_path());
        auto held = platform::fs::OpenLockFile(lockPath, 0660);
        ASSERT_TRUE(held);
        ASSERT_TRUE(platform::fs::Lock(held->Get(), platform::fs::LockMode::Exclusive));
        const auto started = std::chrono::steady_clock::now();
        Child child(service, {"newcheck"}, output_.Path());
        const auto exitCode = child.WaitForExit(60s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(exitCode) << servicetest::ReadFile(LogPath());
        const std::string log = servicetest::ReadFile(LogPath());
        std::printf("held pending-deletion lock, %zu messages: %.1f s\n", kMessages, seconds);
        // The delete action of the first message waits once and fails: that message stays on the
        // server, handled again at the next check, and so do the others, never tried.
        const std::string lockLine =
            "Another process holds the lock on " + lockPath.string() + " for more than 5 seconds";
        EXPECT_EQ(CountIn(LogPath(), lockLine), 1u) << log;
        const std::string kept = "Message 1 of " + std::to_string(kMessages) +
                                 " stays on the server and is handled again at the next check: Error: " + lockLine;
        EXPECT_EQ(CountIn(LogPath(), kept), 1u) << log;
        EXPECT_LT(seconds, 15.0);
        EXPECT_EQ(mailtest::CountOnServer(deleting, "INBOX"), kMessages);
        EXPECT_EQ(CountIn(LogPath(), "Processing message next-account"), 1u) << log;
        EXPECT_EQ(*exitCode, 1);
        EXPECT_EQ(CountIn(LogPath(), "The check of account Deleting did not complete"), 1u) << log;
    }
    {
        SCOPED_TRACE("event");
        Child holder(tvtest::TestProgram("ipc_peer"), {"event-hold-lock", "Global\\com.tavrel.change-service-status"},
                     output_.Path());
        ASSERT_TRUE(servicetest::WaitForText(holder.OutputPath(), "held", 20s)) << holder.Output() << holder.Errors();
        ASSERT_TRUE(NewCheck(service, {}, 60s)) << servicetest::ReadFile(LogPath());
        const std::string log = servicetest::ReadFile(LogPath());
        EXPECT_EQ(CountIn(LogPath(), "Another process holds the lock of a shared event for more than 5 seconds."), 2u)
            << log;
    }
}

}  // namespace
