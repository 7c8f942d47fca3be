// The real service program checks real accounts on a private Dovecot, configured by SaveConfig.
#include "support/DovecotPeer.h"
#include "accounts/AccountSupport.h"
#include "docspool/PrintTestSupport.h"
#include "support/ServiceTestSupport.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/Event.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "common/XMLReader.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "message/MessageSupport.h"
#include "support/CupsPeer.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using servicetest::Child;
using servicetest::CountIn;
using servicetest::LogPath;
using servicetest::WaitForText;

using tvtest::MakeQueue;
using tvtest::ServedMessageWithSubject;

class ServiceEndToEndTest : public tvtest::ServiceProgramTest {};

TEST_F(ServiceEndToEndTest, CheckNowHandlesEveryAccountOnceAcrossRestarts) {
    auto popAccount = mailtest::NewAccount();
    auto imapAccount = mailtest::NewAccount();
    for (auto subject : {"p1", "p2 skip", "p3"}) mailtest::Seed(popAccount, "INBOX", ServedMessageWithSubject(subject));
    for (auto subject : {"i1", "i2"}) mailtest::Seed(imapAccount, "INBOX", ServedMessageWithSubject(subject));
    mailtest::CreateMailbox(imapAccount, "Archive");

    Config config;
    auto wrongPassword = MakeQueue<Pop3Queue>(popAccount, L"Wrong password");
    wrongPassword->Details().password = L"wrong";
    auto pop = MakeQueue<Pop3Queue>(popAccount, L"Pop orders");
    pop->Actions().Add(std::make_shared<DeleteMessage>());
    tvtest::SkipSubjectsContaining(*pop, L"skip");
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
        // "Finished" comes before each session ends: the POP3 deletions take effect at QUIT, after
        // which the pending list goes, and the moved messages leave the IMAP inbox at CLOSE. The
        // service, killed as the block ends, must get there first.
        const auto pending = PathFromWide(GetDatabasePath() + L".pending");
        EXPECT_TRUE(tvtest::Eventually([&] { return !std::filesystem::exists(pending); }, 60s)) << log;
        EXPECT_TRUE(tvtest::Eventually([&] { return mailtest::CountOnServer(imapAccount, "INBOX") == 0u; }, 60s));
    }
    EXPECT_EQ(mailtest::CountOnServer(popAccount, "INBOX"), 1u);
    EXPECT_EQ(mailtest::CountOnServer(imapAccount, "Archive"), 2u);
    // Five messages recorded, each once.
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 5u * 516u);

    // A new run (the remembered positions are gone with the process) handles nothing again.
    mailtest::Seed(imapAccount, "INBOX", ServedMessageWithSubject("i3"));
    {
        auto child = StartService(service);
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, 4)) << servicetest::ReadFile(LogPath());
    }
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 5u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Processing message i3"), 1u);
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 6u * 516u);
}

// A service without its actions module checks no account: what it took could not be acted on
// and would count as handled. It says why at its start and at every check, and once the module is
// beside it again the next check handles everything, without a restart.
TEST_F(ServiceEndToEndTest, WithoutItsActionModuleTheServiceChecksNothingUntilTheModuleIsBack) {
    auto account = mailtest::NewAccount();
    mailtest::CreateMailbox(account, "Archive");
    const std::string tag = root_.Path().filename().string();
    const auto saved = output_.Path() / "saved";
    Config config;
    auto imap = MakeQueue<IMAPQueue>(account, L"Saving");
    imap->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(saved.string()) + L"/? subject ?.eml"}));
    imap->Actions().Add(std::make_shared<ForwardMessage>());
    MoveIMAPMessage::Settings archive;
    archive.mailbox = L"Archive";
    imap->Actions().Add(std::make_shared<MoveIMAPMessage>(archive));
    config.GetQueues().Add(imap);
    SaveConfig(config);
    for (const std::string& subject : {"first " + tag, "second " + tag}) {
        mailtest::Seed(account, "INBOX", ServedMessageWithSubject(subject));
    }

    const tvtest::TempDir bare;
    const auto copy = bare.Path() / "tavrel-service";
    std::filesystem::copy_file(tvtest::BinaryPath("tavrel-service"), copy);
    const std::string loadError = "Error: Unable to load the actions' work from " +
                                  (bare.Path() / "tavrel-actions.so").string() + ": ";
    EventCheckMail checkMail;
    auto child = StartService(copy);
    ASSERT_TRUE(WaitForText(LogPath(), loadError, 20s, 1)) << servicetest::ReadFile(LogPath());
    checkMail.Set();
    ASSERT_TRUE(WaitForText(LogPath(), loadError, 60s, 2)) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), 0u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "cannot open shared object file"), 2u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 2u);

    std::filesystem::copy_file(tvtest::BinaryPath("tavrel-actions.so"), bare.Path() / "tavrel-actions.so");
    checkMail.Set();
    ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s)) << servicetest::ReadFile(LogPath());
    child->Terminate();
    EXPECT_EQ(CountIn(LogPath(), loadError), 2u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Moved message to: Archive"), 2u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(mailtest::CountOnServer(account, "Archive"), 2u);
    std::map<std::string, int> forwarded;
    for (const auto& entry : std::filesystem::directory_iterator(tvtest::PeerSetting("TAVREL_SMTP_OUTPUT"))) {
        const std::string data = servicetest::ReadFile(entry.path());
        for (const std::string& subject : {"first " + tag, "second " + tag}) {
            if (data.find("Subject: Re: " + subject + "\r\n") != std::string::npos) ++forwarded[subject];
        }
    }
    EXPECT_EQ(forwarded, (std::map<std::string, int>{{"first " + tag, 1}, {"second " + tag, 1}}));
    EXPECT_TRUE(std::filesystem::is_regular_file(saved / ("first " + tag + ".eml")));
}

// "newcheck" without the module refuses with the loader's reason and a failing exit code, and the
// messages stay on the server, recorded nowhere; with the module back the next "newcheck" prints
// them on the private CUPS.
TEST_F(ServiceEndToEndTest, NewcheckWithoutTheActionModuleFailsAndLeavesTheMailForTheNextOne) {
    servicetest::ForgiveFontconfigLeakInChildren();
    auto account = mailtest::NewAccount();
    const std::string tag = root_.Path().filename().string();
    const std::vector<std::string> subjects{"letter " + tag, "invoice " + tag};
    for (const auto& subject : subjects) mailtest::Seed(account, "INBOX", ServedMessageWithSubject(subject));
    Config config;
    auto imap = MakeQueue<IMAPQueue>(account, L"Printing");
    PrintBodySettings body;
    body.printername = ToWide(tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"));
    imap->Actions().Add(std::make_shared<PrintBody>(body));
    config.GetQueues().Add(imap);
    SaveConfig(config);
    std::filesystem::create_directories(PathFromWide(GetTemplatePath()).parent_path());
    printtest::WriteBytes(PathFromWide(GetTemplatePath()), printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    std::set<std::filesystem::path> jobsBefore;
    for (const auto& job : printtest::CapturedJobs()) jobsBefore.insert(job.data);

    const tvtest::TempDir bare;
    const auto copy = bare.Path() / "tavrel-service";
    std::filesystem::copy_file(tvtest::BinaryPath("tavrel-service"), copy);
    {
        Child newcheck(copy, {"newcheck"}, output_.Path());
        const auto code = newcheck.WaitForExit(60s);
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
    }
    const std::string loadError = "Error: Unable to load the actions' work from " +
                                  (bare.Path() / "tavrel-actions.so").string() + ": ";
    EXPECT_EQ(CountIn(LogPath(), loadError), 1u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), 0u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 2u);
    const auto database = PathFromWide(GetDatabasePath());
    EXPECT_TRUE(!std::filesystem::exists(database) || std::filesystem::file_size(database) == 0u);

    std::filesystem::copy_file(tvtest::BinaryPath("tavrel-actions.so"), bare.Path() / "tavrel-actions.so");
    {
        Child newcheck(copy, {"newcheck"}, output_.Path());
        EXPECT_EQ(newcheck.WaitForExit(90s), 0) << newcheck.Errors() << servicetest::ReadFile(LogPath());
    }
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 2u) << servicetest::ReadFile(LogPath());
    for (const auto& subject : subjects) {
        const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return !jobsBefore.contains(job.data) &&
                   printtest::PdfText(job.data).find("Subject: " + subject) != std::string::npos;
        });
        EXPECT_TRUE(job) << "no job for " << subject;
    }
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

// One check runs the save, forward, run-a-program and sound actions on the message that the rules
// take, and nothing on the other; a restart handles neither again.
TEST_F(ServiceEndToEndTest, ActionsRunOnTheMatchingMessage) {
    auto account = mailtest::NewAccount();
    const std::string tag = root_.Path().filename().string();
    mailtest::Seed(account, "INBOX", ServedMessageWithSubject("order " + tag));
    mailtest::Seed(account, "INBOX", ServedMessageWithSubject("skip " + tag));

    Config config;
    auto queue = MakeQueue<IMAPQueue>(account, L"Actions");
    tvtest::SkipSubjectsContaining(*queue, L"skip");
    const std::wstring saved = ToWide(output_.Path().string()) + L"/saved/? subject ?.eml";
    queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{saved}));
    queue->Actions().Add(std::make_shared<ForwardMessage>());
    const auto argv = output_.Path() / "argv";
    queue->Actions().Add(std::make_shared<RunProgram>(RunProgram::Settings{
        ToWide(tvtest::TestProgram("tv_argv").string()), ToWide(argv.string()) + L" 0 0 ? subject ?", 10}));
    const auto wave = output_.Path() / "chime.wav";
    tvtest::WriteWave(wave, 44100, 2, 4410);
    queue->Actions().Add(std::make_shared<Sound>(Sound::Settings{ToWide(wave.string())}));
    config.GetQueues().Add(queue);
    SaveConfig(config);

    // The service's sounds go to a file, which the restart does not touch again.
    const auto captured = output_.Path() / "captured.raw";
    const std::string device = "file:'" + captured.string() + "',raw";
    EventCheckMail checkMail;
    for (int run = 1; run <= 2; ++run) {
        auto child = StartService(tvtest::TestProgram("tavrel-service-sound"), {device});
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, run)) << servicetest::ReadFile(LogPath());
        // The sound plays on after the check; every frame of it reaches the device.
        if (run == 1) {
            EXPECT_TRUE(tvtest::Eventually([&] {
                return std::filesystem::exists(captured) && std::filesystem::file_size(captured) == 17'640u;
            }));
        }
    }

    // Each line once, in the order the actions ran; the restart only connected and finished.
    const auto texts = servicetest::LogTexts();
    std::vector<std::size_t> order;
    for (const std::string& start : std::vector<std::string>{"Processing message order " + tag, "Writing file: ", "Forwarding message", "Finished"}) {
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.starts_with(start); });
        ASSERT_NE(found, texts.end()) << start;
        order.push_back(static_cast<std::size_t>(found - texts.begin()));
        if (start != "Finished") {
            EXPECT_EQ(CountIn(LogPath(), start), 1u) << start;
        }
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Message skipped, rules not matched"), 1u);
    EXPECT_EQ(CountIn(LogPath(), "Finished"), 2u);

    const auto file = output_.Path() / "saved" / ("order " + tag + ".eml");
    EXPECT_EQ(tvtest::ParseText(servicetest::ReadFile(file))->GetHeader(L"Subject"), ToWide("order " + tag));
    EXPECT_EQ(servicetest::ReadFile(argv), "order " + tag + '\0');

    // The forward went to the standing sink of "localhost", the configuration's default server.
    std::size_t forwarded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tvtest::PeerSetting("TAVREL_SMTP_OUTPUT"))) {
        if (entry.path().extension() != ".eml") continue;
        const std::string data = servicetest::ReadFile(entry.path());
        if (data.find("Subject: Re: order " + tag + "\r\n") == std::string::npos) continue;
        ++forwarded;
        EXPECT_NE(data.find("Auto-Submitted: auto-replied"), std::string::npos);
        EXPECT_NE(data.find("To: Sender <sender@example.org>"), std::string::npos) << data;
    }
    EXPECT_EQ(forwarded, 1u);
}

// An action of a kind this version does not know stays in the configuration and is skipped on
// every message with one line in the log; the action after it runs.
TEST_F(ServiceEndToEndTest, AnUnknownActionIsSkippedWithALineForEachMessage) {
    auto account = mailtest::NewAccount();
    const std::string tag = root_.Path().filename().string();
    for (const std::string subject : {"one", "two"}) mailtest::Seed(account, "INBOX", ServedMessageWithSubject(subject + tag));
    Config config;
    auto queue = MakeQueue<Pop3Queue>(account, L"Newer");
    tvtest::ReadAt(queue->Actions(), L"actions", L"<actions><stamp><text>PAID</text></stamp></actions>");
    const std::wstring saved = ToWide(output_.Path().string()) + L"/saved/? subject ?.eml";
    queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{saved}));
    config.GetQueues().Add(queue);
    SaveConfig(config);

    EventCheckMail checkMail;
    auto child = StartService(tvtest::BinaryPath("tavrel-service"));
    checkMail.Set();
    ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, 1)) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Unknown action stamp: kept, not run"), 2u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Writing file: "), 2u);
    EXPECT_NE(servicetest::ReadFile(PathFromWide(GetConfigPath())).find("<stamp><text>PAID</text></stamp><savemessage>"),
              std::string::npos);
}

// From a console the service stops as it does under the service manager: a termination signal
// while a message's actions run lets that message finish, its deletion included, and the check
// stops before the next one, which the next run handles.
TEST_F(ServiceEndToEndTest, ATerminationSignalInTheForegroundFinishesTheMessageInHand) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", {ServedMessageWithSubject("t1"), ServedMessageWithSubject("t2"),
                                      ServedMessageWithSubject("t3")});
    const auto gate = output_.Path() / "gate";
    const auto held = output_.Path() / "gate.held";
    Config config;
    auto pop = MakeQueue<Pop3Queue>(account, L"Foreground");
    pop->Actions().Add(std::make_shared<RunProgram>(RunProgram::Settings{
        ToWide(tvtest::TestProgram("tv_gate").string()), ToWide(gate.string()) + L" ? subject ?", 120}));
    pop->Actions().Add(std::make_shared<DeleteMessage>());
    config.GetQueues().Add(pop);
    SaveConfig(config);
    std::ofstream(gate).put('\n');

    EventCheckMail checkMail;
    {
        auto child = StartService(tvtest::BinaryPath("tavrel-service"));
        checkMail.Set();
        ASSERT_TRUE(tvtest::Eventually([&] { return std::filesystem::exists(held); }, 60s))
            << servicetest::ReadFile(LogPath());
        ::kill(child->Pid(), SIGTERM);
        EXPECT_FALSE(child->WaitForExit(1s).has_value()) << "ended with the message in hand";
        std::filesystem::remove(gate);
        EXPECT_EQ(child->WaitForExit(30s), 0) << servicetest::ReadFile(LogPath());
    }
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 1u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Deleting message"), 1u);
    EXPECT_EQ(CountIn(LogPath(), "Stopping"), 1u);
    EXPECT_EQ(mailtest::UidsOnServer(account, "INBOX"), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_FALSE(std::filesystem::exists(PathFromWide(GetDatabasePath() + L".pending")));

    {
        auto child = StartService(tvtest::BinaryPath("tavrel-service"));
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, 2)) << servicetest::ReadFile(LogPath());
        ::kill(child->Pid(), SIGTERM);
        EXPECT_EQ(child->WaitForExit(30s), 0);
    }
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 3u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
}

// A POP3 server deletes only at a confirmed QUIT. The service is killed thirty times in the middle
// of checks: at random points among the messages, and, every third time, while a message's actions
// are held (recorded as handled, its delete action not run yet). Once a check ends cleanly every
// message has been handled exactly once; each message gone from the server had finished its
// actions (the last one before the delete saves it), and the held ones stay on the server.
TEST_F(ServiceEndToEndTest, KillsNeitherDeleteUnfinishedMessagesNorHandleAnyTwice) {
    constexpr std::uint32_t kMessages = 150;
    constexpr int kKills = 30;
    auto account = mailtest::NewAccount();
    std::vector<std::string> messages;
    for (std::uint32_t i = 0; i < kMessages; ++i) messages.push_back(ServedMessageWithSubject("m" + std::to_string(i)));
    mailtest::Seed(account, "INBOX", messages);
    // While the gate exists, the program that the held runs add holds the check inside the actions
    // of a message. Only those runs start it, as each start is slow.
    const auto gate = output_.Path() / "gate";
    const auto held = output_.Path() / "gate.held";
    const auto saved = output_.Path() / "saved";
    std::filesystem::create_directories(saved);
    const auto saveConfig = [&](bool holding) {
        Config config;
        auto pop = MakeQueue<Pop3Queue>(account, L"Deleting");
        if (holding) {
            pop->Actions().Add(std::make_shared<RunProgram>(RunProgram::Settings{
                ToWide(tvtest::TestProgram("tv_gate").string()), ToWide(gate.string()) + L" ? subject ?", 120}));
        } else {
            // A check without it handles all the messages in well under the time the log takes to show
            // the first; a short pause per message keeps the random kill inside the check.
            pop->Actions().Add(std::make_shared<RunProgram>(RunProgram::Settings{L"/bin/sleep", L"0.02", 10}));
        }
        pop->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(saved.string()) + L"/? subject ?.eml"}));
        pop->Actions().Add(std::make_shared<DeleteMessage>());
        config.GetQueues().Add(pop);
        SaveConfig(config);
    };
    const auto data = PathFromWide(GetDatabasePath()).parent_path();
    const auto leftTemporaries = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            // "printed.tvdb.pending.XXXXXX", the temporary file of a rewrite of the list.
            const std::string name = entry.path().filename().string();
            count += name.starts_with("printed.tvdb.pending.") && name.size() == 27;
        }
        return count;
    };

    const auto service = tvtest::BinaryPath("tavrel-service");
    const auto pending = PathFromWide(GetDatabasePath() + L".pending");
    EventCheckMail checkMail;
    std::vector<std::string> heldSubjects;
    std::mt19937 random(20261215);
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const bool holding = kill % 3 == 2;
        saveConfig(holding);
        if (holding) std::ofstream(gate).put('\n');
        auto child = StartService(service);
        const std::size_t processed = CountIn(LogPath(), "Processing message");
        checkMail.Set();
        if (holding) {
            ASSERT_TRUE(tvtest::Eventually([&] { return std::filesystem::exists(held); }, 60s))
                << servicetest::ReadFile(LogPath());
        } else {
            ASSERT_TRUE(WaitForText(LogPath(), "Processing message", 60s, processed + 1 + random() % 4))
                << servicetest::ReadFile(LogPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        }
        ::kill(child->Pid(), SIGKILL);
        ASSERT_EQ(child->WaitForExit(10s), 128 + SIGKILL);
        if (holding) {
            const std::string subject = servicetest::ReadFile(held);
            heldSubjects.push_back(subject.substr(0, subject.find('\0')));
            std::filesystem::remove(gate);
            std::filesystem::remove(held);
        }
        // The kill fell inside the check, and without a QUIT the server kept everything.
        ASSERT_EQ(CountIn(LogPath(), "Finished"), 0u) << servicetest::ReadFile(LogPath());
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), kMessages);
    }
    EXPECT_TRUE(std::filesystem::exists(pending));
    const std::size_t killedTemporaries = leftTemporaries();
    // One left by a kill in the middle of rewriting the list, should the kills have missed that.
    std::ofstream(data / "printed.tvdb.pending.Xq3rT9") << "cut short";
    saveConfig(false);
    {
        auto child = StartService(service);
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 120s)) << servicetest::ReadFile(LogPath());
        // "Finished" comes before QUIT; the pending list goes once the server has confirmed it.
        EXPECT_TRUE(tvtest::Eventually([&] { return !std::filesystem::exists(pending); }, 60s))
            << servicetest::ReadFile(LogPath());
        child->Terminate();
    }
    EXPECT_EQ(leftTemporaries(), 0u);

    std::map<std::string, int> handled;
    for (const std::string& line : servicetest::LogTexts()) {
        if (line.starts_with("Processing message ")) ++handled[line.substr(19, line.find(" from ") - 19)];
    }
    // A message is recorded as handled just before its line is written, so a kill that falls
    // between the two leaves one message handled without its line: at most one per unheld kill.
    EXPECT_LE(handled.size(), kMessages);
    EXPECT_GE(handled.size(), kMessages - kKills);
    EXPECT_TRUE(std::ranges::all_of(handled, [](const auto& entry) { return entry.second == 1; }));
    ASSERT_EQ(heldSubjects.size(), static_cast<std::size_t>(kKills / 3));

    // Seeded in order, message m<n> has the UID n + 1.
    const std::vector<std::uint32_t> uids = mailtest::UidsOnServer(account, "INBOX");
    std::set<std::string> onServer;
    for (const std::uint32_t uid : uids) onServer.insert("m" + std::to_string(uid - 1));
    std::size_t deletedUnfinished = 0;
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        const std::string subject = "m" + std::to_string(i);
        if (!onServer.contains(subject) && !std::filesystem::exists(saved / (subject + ".eml"))) ++deletedUnfinished;
    }
    std::printf("kills: %d, deleted with unfinished actions: %zu, on the server: %zu, temporaries left by kills: %zu\n",
                kKills, deletedUnfinished, onServer.size(), killedTemporaries);
    EXPECT_EQ(deletedUnfinished, 0u);
    for (const std::string& subject : heldSubjects) EXPECT_TRUE(onServer.contains(subject)) << subject;
    EXPECT_LE(onServer.size(), heldSubjects.size() + (kKills - kKills / 3));
    // Each message recorded once, and a new check finds nothing to handle or delete.
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), kMessages * 516u);
}

// While the print server does not answer, an account that prints is not checked: its messages stay
// on the server, unhandled, and the account is tried again at the next tick, not a whole interval
// later. The first check once the server answers prints each message once.
TEST_F(ServiceEndToEndTest, PrintServerOutageLeavesTheMessagesForTheNextTick) {
    tvtest::CupsPeer cups;
    auto account = mailtest::NewAccount();
    const std::string tag = root_.Path().filename().string();
    const std::vector<std::string> subjects{"first " + tag, "second " + tag, "third " + tag};
    for (const auto& subject : subjects) mailtest::Seed(account, "INBOX", ServedMessageWithSubject(subject));
    tvtest::SavePrintThenDeleteAccount<IMAPQueue>(account);
    const std::string unreachable = "The print server is not reachable: ";

    cups.Stop();
    {
        // A check put off is not done: newcheck says which, and fails.
        Child child(tvtest::BinaryPath("tavrel-service"), {"newcheck"}, output_.Path());
        EXPECT_EQ(child.WaitForExit(120s), 1) << child.Errors();
    }
    const auto texts = servicetest::LogTexts();
    const auto line = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.starts_with(unreachable); });
    ASSERT_NE(line, texts.end()) << servicetest::ReadFile(LogPath());
    EXPECT_TRUE(line->ends_with(". Account Printing is checked again in a minute.")) << *line;
    EXPECT_EQ(texts.back(), "The check of account Printing did not complete; its mail waits for the next check");
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), 0u);
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);

    // A minute of the service takes 0.7 s here, so the interval is 42 s.
    auto child = StartService(tvtest::TestProgram("tavrel-service-fasttick"), {"700"});
    EventCheckMail checkMail;
    checkMail.Set();
    ASSERT_TRUE(WaitForText(LogPath(), unreachable, 20s, 3)) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), 0u);
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);

    cups.Start();
    ASSERT_TRUE(WaitForText(LogPath(), "Finished", 20s)) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 3u);
    EXPECT_TRUE(tvtest::Eventually([&] { return mailtest::CountOnServer(account, "INBOX") == 0u; }, 60s));
    std::multiset<std::string> printed;
    EXPECT_TRUE(tvtest::Eventually([&] {
        printed.clear();
        for (const auto& entry : std::filesystem::directory_iterator(cups.Output())) {
            if (entry.path().extension() == ".data") printed.insert(servicetest::ReadFile(entry.path()));
        }
        return printed.size() >= subjects.size();
    }, 60s));
    EXPECT_EQ(printed, std::multiset<std::string>(subjects.begin(), subjects.end()));
}

// Where the server offers MOVE an IMAP move is one request, so a kill cannot leave a message both in
// the inbox and in the target (the copy made and its deletion not yet sent). The service is killed
// again and again while it moves, each time just after a move's line, which comes right before its
// request. Once a check has ended cleanly, no message is in both mailboxes, none was moved twice,
// and only those whose move a kill cut off (recorded as handled) stay in the inbox.
// TAVREL_MOVE_KILLS sets the number of kills (10).
TEST_F(ServiceEndToEndTest, KillsDuringImapMovesLeaveNoMessageInBothMailboxes) {
    const char* killsText = std::getenv("TAVREL_MOVE_KILLS");
    const int kills = killsText && *killsText ? std::atoi(killsText) : 10;
    const std::uint32_t messageCount = static_cast<std::uint32_t>(4 * kills + 20);
    auto account = mailtest::NewAccount();
    std::vector<std::string> messages;
    for (std::uint32_t i = 0; i < messageCount; ++i) messages.push_back(ServedMessageWithSubject("m" + std::to_string(i)));
    mailtest::Seed(account, "INBOX", messages);
    mailtest::CreateMailbox(account, "Archive");
    Config config;
    auto imap = MakeQueue<IMAPQueue>(account, L"Moving");
    MoveIMAPMessage::Settings archive;
    archive.mailbox = L"Archive";
    imap->Actions().Add(std::make_shared<MoveIMAPMessage>(archive));
    config.GetQueues().Add(imap);
    SaveConfig(config);

    const auto service = tvtest::BinaryPath("tavrel-service");
    EventCheckMail checkMail;
    for (int kill = 0; kill < kills; ++kill) {
        auto child = StartService(service);
        const std::size_t moved = CountIn(LogPath(), "Moved message to: Archive");
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Moved message to: Archive", 60s, moved + 1 + kill % 3))
            << servicetest::ReadFile(LogPath());
        ::kill(child->Pid(), SIGKILL);
        ASSERT_EQ(child->WaitForExit(10s), 128 + SIGKILL);
        ASSERT_EQ(CountIn(LogPath(), "Finished"), 0u) << "the kill fell after the check";
    }
    {
        auto child = StartService(service);
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 120s)) << servicetest::ReadFile(LogPath());
        // "Finished" comes before the session's CLOSE, which removes what copies left flagged.
        EXPECT_TRUE(tvtest::Eventually([&] { return mailtest::CountFlaggedDeleted(account, "INBOX") == 0u; }, 60s));
        child->Terminate();
    }

    const auto inbox = mailtest::SubjectsOnServer(account, "INBOX");
    const auto archived = mailtest::SubjectsOnServer(account, "Archive");
    const std::set<std::string> left(inbox.begin(), inbox.end());
    const std::set<std::string> moved(archived.begin(), archived.end());
    std::vector<std::string> doubles;
    std::ranges::set_intersection(left, moved, std::back_inserter(doubles));
    EXPECT_TRUE(doubles.empty()) << doubles.size() << " messages in both mailboxes after " << kills << " kills, "
                                 << doubles.front();
    EXPECT_EQ(moved.size(), archived.size()) << "a message was moved twice";
    EXPECT_EQ(left.size() + moved.size(), messageCount);
    EXPECT_LE(left.size(), static_cast<std::size_t>(kills));
    std::map<std::string, int> handled;
    for (const std::string& line : servicetest::LogTexts()) {
        if (line.starts_with("Processing message ")) ++handled[line];
    }
    EXPECT_TRUE(std::ranges::all_of(handled, [](const auto& entry) { return entry.second == 1; }));
}

}  // namespace
