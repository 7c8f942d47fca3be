// The real service program checks real accounts on a private Dovecot, configured by SaveConfig.
#include "support/DovecotPeer.h"
#include "support/ServiceTestSupport.h"

#include "common/ActionDeleteMessage.h"
#include "common/ActionMoveIMAPMessage.h"
#include "common/Event.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "common/XMLReader.h"
#include "service/Config.h"
#include "service/IMAPQueue.h"
#include "service/Pop3Queue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;
using servicetest::Child;
using servicetest::CountIn;
using servicetest::LogPath;
using servicetest::WaitForText;

std::string MessageWithSubject(const std::string& subject) {
    return "From: Sender <sender@example.org>\r\nTo: printer@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\nBody\r\n";
}

template <class Queue>
std::shared_ptr<Queue> MakeQueue(const mailtest::Account& account, const std::wstring& name) {
    auto queue = std::make_shared<Queue>();
    queue->Name() = name;
    queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
    return queue;
}

void SkipSubjectsContaining(AccountQueue& queue, const std::wstring& text) {
    std::wistringstream rules(L"<rules><enabled>true</enabled><allmustbetrue>all</allmustbetrue><ruleheader>"
                              L"<headerfield>Subject</headerfield><comparisontext>" + text +
                              L"</comparisontext><ruletest>Does not contain</ruletest></ruleheader></rules>");
    XMLReader reader;
    queue.GetRules().Clear();
    reader.Push(&queue.GetRules());
    reader.ParseXml(rules);
}

class ServiceEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        servicetest::AllowOwnFaultHandlers();
        std::filesystem::create_directories(root_.Path() / "var/lib");
    }

    // Starts the real program and waits until its loop has taken the saved configuration.
    std::unique_ptr<Child> StartService(const std::filesystem::path& program, std::vector<std::string> arguments = {}) {
        auto child = std::make_unique<Child>(program, arguments, output_.Path());
        EXPECT_TRUE(WaitForText(LogPath(), "Running Tavrel in the foreground.", 20s, ++starts_)) << child->Errors();
        return child;
    }

    tvtest::TempRoot root_;
    tvtest::TempDir output_;
    std::size_t starts_ = 0;
};

TEST_F(ServiceEndToEndTest, CheckNowHandlesEveryAccountOnceAcrossRestarts) {
    auto popAccount = mailtest::NewAccount();
    auto imapAccount = mailtest::NewAccount();
    for (auto subject : {"p1", "p2 skip", "p3"}) mailtest::Seed(popAccount, "INBOX", MessageWithSubject(subject));
    for (auto subject : {"i1", "i2"}) mailtest::Seed(imapAccount, "INBOX", MessageWithSubject(subject));
    mailtest::CreateMailbox(imapAccount, "Archive");

    Config config;
    auto wrongPassword = MakeQueue<Pop3Queue>(popAccount, L"Wrong password");
    wrongPassword->Details().password = L"wrong";
    auto pop = MakeQueue<Pop3Queue>(popAccount, L"Pop orders");
    pop->Actions().Add(std::make_shared<DeleteMessage>());
    SkipSubjectsContaining(*pop, L"skip");
    auto dead = MakeQueue<IMAPQueue>(imapAccount, L"Dead server");
    dead->Details().server = L"127.0.0.9";
    auto imap = MakeQueue<IMAPQueue>(imapAccount, L"Imap invoices");
    MoveIMAPMessage::Settings archive;
    archive.mailbox = L"Archive";
    imap->Actions().Add(std::make_shared<MoveIMAPMessage>(archive));
    for (std::shared_ptr<IQueue> queue : {std::shared_ptr<IQueue>(wrongPassword), std::shared_ptr<IQueue>(pop),
                                          std::shared_ptr<IQueue>(dead), std::shared_ptr<IQueue>(imap)}) {
        config.GetQueues().Add(queue);
    }
    SaveConfig(config);

    const auto service = tvtest::BinaryPath("tavrel-service");
    EventCheckMail checkMail;
    {
        auto child = StartService(service);
        // Held open and set, not pulsed: the request waits for the loop's next wait instead of
        // being lost while the service is still starting.
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, 2)) << servicetest::ReadFile(LogPath());
        const std::string log = servicetest::ReadFile(LogPath());
        EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), 4u) << log;
        EXPECT_NE(log.find("Error: The server refused the login"), std::string::npos) << log;
        EXPECT_NE(log.find("Connecting to account Dead server on server 127.0.0.9"), std::string::npos);
        EXPECT_NE(log.find("Message skipped, rules not matched 2 of 3"), std::string::npos) << log;
        EXPECT_EQ(CountIn(LogPath(), "Deleting message"), 2u);
        EXPECT_EQ(CountIn(LogPath(), "Moved message to: Archive"), 2u);
        EXPECT_EQ(CountIn(LogPath(), "Processing message"), 4u);
    }
    EXPECT_EQ(mailtest::CountOnServer(popAccount, "INBOX"), 1u);
    EXPECT_EQ(mailtest::CountOnServer(imapAccount, "INBOX"), 0u);
    EXPECT_EQ(mailtest::CountOnServer(imapAccount, "Archive"), 2u);
    // Five messages recorded, each once.
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 5u * 516u);

    // A new run (the remembered positions are gone with the process) handles nothing again.
    mailtest::Seed(imapAccount, "INBOX", MessageWithSubject("i3"));
    {
        auto child = StartService(service);
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, 4)) << servicetest::ReadFile(LogPath());
    }
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 5u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Processing message i3"), 1u);
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 6u * 516u);
}

TEST_F(ServiceEndToEndTest, AccountsAreCheckedOnTheirIntervals) {
    auto account = mailtest::NewAccount();
    Config config;
    auto everyOther = MakeQueue<IMAPQueue>(account, L"Every second tick");
    everyOther->Interval() = 2;
    auto everyTick = MakeQueue<Pop3Queue>(account, L"Every tick");
    config.GetQueues().Add(everyOther);
    config.GetQueues().Add(everyTick);
    SaveConfig(config);

    auto child = StartService(tvtest::TestProgram("tavrel-service-fasttick"), {"700"});
    ASSERT_TRUE(WaitForText(LogPath(), "Connecting to account Every tick", 60s, 4)) << servicetest::ReadFile(LogPath());
    const std::string log = servicetest::ReadFile(LogPath());
    std::size_t fourth = 0;
    for (int n = 0; n < 4; ++n) fourth = log.find("Connecting to account Every tick", fourth + 1);
    const std::string before = log.substr(0, fourth);
    std::size_t everyOtherChecks = 0;
    for (auto at = before.find("Every second tick on server"); at != std::string::npos;
         at = before.find("Every second tick on server", at + 1)) {
        ++everyOtherChecks;
    }
    EXPECT_EQ(everyOtherChecks, 2u) << log;
}

}  // namespace
