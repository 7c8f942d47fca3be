// The real service program when what it stands on fails during a check: the print server dies, the
// disk fills, another process checks the same data folder, the database of handled messages is
// damaged. No message is lost and none is handled twice.
#include "support/DovecotPeer.h"
#include "accounts/AccountSupport.h"
#include "support/ServiceTestSupport.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/Event.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"
#include "support/CupsPeer.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Named: the test sources of a folder are compiled together.
namespace environmentfailure {
namespace {

using namespace std::chrono_literals;
using servicetest::Child;
using servicetest::CountIn;
using servicetest::LogPath;
using servicetest::WaitForText;
using tvtest::MakeQueue;
using tvtest::ServedMessageWithSubject;

const std::string kKept = "stays on the server and is handled again at the next check: ";

std::vector<std::string> Subjects(const std::string& prefix, std::size_t count) {
    std::vector<std::string> subjects;
    for (std::size_t i = 0; i < count; ++i) subjects.push_back(prefix + std::to_string(i));
    return subjects;
}

void SeedSubjects(const mailtest::Account& account, const std::vector<std::string>& subjects) {
    std::vector<std::string> messages;
    for (const auto& subject : subjects) messages.push_back(ServedMessageWithSubject(subject));
    mailtest::Seed(account, "INBOX", messages);
}

// The saved files of a folder by subject ("m7.eml", and "m7 (1).eml" for a second copy).
std::map<std::string, int> SavedCopies(const std::filesystem::path& folder) {
    std::map<std::string, int> copies;
    if (!std::filesystem::is_directory(folder)) return copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string stem = entry.path().stem().string();
        if (const auto space = stem.find(" ("); space != std::string::npos) stem.resize(space);
        ++copies[stem];
    }
    return copies;
}

// A small file system of its own at `folder`, as a full disk; removed with the object.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        mailtest::Run("mount -t tmpfs -o size=" + size + ",mode=0755 tmpfs '" + folder_.string() + "'");
    }
    ~SmallDisk() { mailtest::Run("umount -l '" + folder_.string() + "'"); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    void Grow(const std::string& size) { mailtest::Run("mount -o remount,size=" + size + " '" + folder_.string() + "'"); }

private:
    std::filesystem::path folder_;
};

class EnvironmentFailureTest : public tvtest::ServiceProgramTest {
protected:
    std::optional<int> NewCheck(const std::filesystem::path& program = tvtest::BinaryPath("tavrel-service"),
                                std::vector<std::string> arguments = {}) {
        arguments.push_back("newcheck");
        Child child(program, arguments, output_.Path());
        const auto code = child.WaitForExit(240s);
        lastOutput_ = child.Output();
        return code;
    }

    std::string lastOutput_;
};

// cupsd is killed while the service prints and deletes 40 messages. The message whose print failed
// stays on the server, the check ends there, and no message leaves the server without its job; once
// cupsd is back, the next tick prints the rest.
TEST_F(EnvironmentFailureTest, PrintServerKilledMidCheckLosesNoMessage) {
    constexpr std::size_t kMessages = 40;
    constexpr std::size_t kKilledAfter = 6;
    tvtest::CupsPeer cups;
    const auto account = mailtest::NewAccount();
    const auto subjects = Subjects("m", kMessages);
    SeedSubjects(account, subjects);
    tvtest::SavePrintThenDeleteAccount<Pop3Queue>(account);

    // A minute of the service takes 0.7 s: the kept message's next tick comes at once, the
    // account's own interval only after 42 s.
    auto service = StartService(tvtest::TestProgram("tavrel-service-fasttick"), {"700"});
    EventCheckMail checkMail;
    checkMail.Set();
    ASSERT_TRUE(WaitForText(LogPath(), "Processing message", 60s, kKilledAfter)) << servicetest::ReadFile(LogPath());
    cups.Kill();
    ASSERT_TRUE(WaitForText(LogPath(), kKept, 60s)) << servicetest::ReadFile(LogPath());
    // The next tick, at once, finds the print server gone and puts the check off; the session of the
    // first has ended, so what the server holds now is what that check left.
    ASSERT_TRUE(WaitForText(LogPath(), "Account Printing is checked again in a minute.", 60s))
        << servicetest::ReadFile(LogPath());
    const std::uint32_t leftOnServer = mailtest::CountOnServer(account, "INBOX");
    const std::size_t handledBeforeRestart = CountIn(LogPath(), "Processing message");
    // The jobs cupsd took: printed, or still in its spool when it was killed. A cupsd killed
    // forgets its job numbers, and the next one would print under the same numbers (or drop the
    // spooled jobs): what the first took is put aside before the next one starts.
    std::multiset<std::string> printed;
    const auto takePrinted = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(cups.Output())) {
            if (entry.path().extension() != ".data") continue;
            printed.insert(servicetest::ReadFile(entry.path()));
            std::filesystem::remove(entry.path());
        }
    };
    // A job the backend had delivered may still have its file in the spool when cupsd is killed:
    // one job, counted once, by its number (<queue>-<id>.data, d<id>-001).
    std::set<long> delivered;
    for (const auto& entry : std::filesystem::directory_iterator(cups.Output())) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".data") delivered.insert(std::stol(stem.substr(stem.rfind('-') + 1)));
    }
    takePrinted();
    const auto spool = cups.Output().parent_path() / "spool";
    std::size_t spooled = 0;
    for (const auto& entry : std::filesystem::directory_iterator(spool)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("d") && !delivered.contains(std::stol(name.substr(1)))) {
            printed.insert(servicetest::ReadFile(entry.path()));
            ++spooled;
        }
        if (name.starts_with("d") || name.starts_with("c")) std::filesystem::remove(entry.path());
    }
    std::filesystem::remove(cups.Output().parent_path() / "cache/job.cache");

    cups.Start();
    ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s)) << servicetest::ReadFile(LogPath());
    EXPECT_TRUE(tvtest::Eventually([&] { return mailtest::CountOnServer(account, "INBOX") == 0u; }, 60s));
    service->Terminate();
    tvtest::Eventually([&] {
        takePrinted();
        return std::all_of(subjects.begin(), subjects.end(), [&](const auto& s) { return printed.contains(s); });
    }, 60s);
    std::size_t unprinted = 0, twice = 0;
    for (const auto& subject : subjects) {
        unprinted += !printed.contains(subject);
        twice += printed.count(subject) > 1;
    }
    std::printf("cupsd killed after %zu of %zu: handled before the restart %zu, left on the server %u, jobs in its "
                "spool %zu, deleted without a job %zu, printed twice %zu\n",
                kKilledAfter, kMessages, handledBeforeRestart, leftOnServer, spooled, unprinted, twice);
    EXPECT_EQ(unprinted, 0u) << servicetest::ReadFile(LogPath());
    EXPECT_LE(twice, 1u);
    EXPECT_GT(leftOnServer, 0u);
    EXPECT_EQ(CountIn(LogPath(), kKept), 1u) << servicetest::ReadFile(LogPath());
}

// The disk of the data folder fills while newcheck saves and deletes 40 messages; the log fails too.
// No message leaves the server unsaved, newcheck says the account's check did not complete, and
// once there is room the next newcheck saves the rest.
TEST_F(EnvironmentFailureTest, DiskFullMidCheckDeletesNothingUnsaved) {
    constexpr std::size_t kMessages = 40;
    const auto account = mailtest::NewAccount();
    const auto subjects = Subjects("m", kMessages);
    SeedSubjects(account, subjects);
    const auto data = root_.Path() / "var/lib/Tavrel";
    SmallDisk disk(data, "96k");
    const auto saved = data / "email";
    Config config;
    auto queue = MakeQueue<Pop3Queue>(account, L"Saving");
    queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(saved.string()) + L"/? subject ?.eml"}));
    queue->Actions().Add(std::make_shared<DeleteMessage>());
    config.GetQueues().Add(queue);
    SaveConfig(config);

    EXPECT_EQ(NewCheck(), 1) << lastOutput_;
    const std::string output = lastOutput_;
    const auto onServer = mailtest::SubjectsOnServer(account, "INBOX");
    const std::set<std::string> left(onServer.begin(), onServer.end());
    const auto copies = SavedCopies(saved);
    std::size_t deletedUnsaved = 0;
    for (const auto& subject : subjects) deletedUnsaved += !left.contains(subject) && !copies.contains(subject);
    std::printf("disk full: saved %zu of %zu, left on the server %zu, deleted unsaved %zu\n", copies.size(), kMessages,
                left.size(), deletedUnsaved);
    EXPECT_EQ(deletedUnsaved, 0u);
    EXPECT_FALSE(left.empty());
    // The line that says why reaches the standard output also when the log cannot take it.
    const auto kept = output.find(kKept);
    ASSERT_NE(kept, std::string::npos) << output;
    EXPECT_NE(output.find("No space left on device", kept), std::string::npos) << output;
    EXPECT_NE(output.find("Unknown exception in Log::SendMsg"), std::string::npos) << output;
    EXPECT_NE(output.find("The check of account Saving did not complete"), std::string::npos) << output;

    disk.Grow("16m");
    EXPECT_EQ(NewCheck(), 0) << lastOutput_;
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
    const auto after = SavedCopies(saved);
    EXPECT_EQ(after.size(), kMessages);
    // A message kept after its save (its deletion could not be noted) is saved once more.
    EXPECT_LE(std::count_if(after.begin(), after.end(), [](const auto& entry) { return entry.second > 1; }), 1);
}

// Two newchecks started while the service checks the same data folder: one check at a time, so
// every message is saved once (the service's POP3 deletions are carried out only when its check
// ends, so a check beside it would find every message new). A newcheck that cannot have the folder
// within its wait handles nothing, deletes no record, and says so in its exit code.
TEST_F(EnvironmentFailureTest, OneCheckOfADataFolderAtATime) {
    constexpr std::size_t kMessages = 300;
    const auto account = mailtest::NewAccount();
    const auto subjects = Subjects("m", kMessages);
    SeedSubjects(account, subjects);
    const auto saved = output_.Path() / "saved";
    Config config;
    auto queue = MakeQueue<Pop3Queue>(account, L"Saving");
    // A short pause per message keeps the service's check going while the newchecks start.
    queue->Actions().Add(std::make_shared<RunProgram>(RunProgram::Settings{L"/bin/sleep", L"0.02", 10}));
    queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(saved.string()) + L"/? subject ?.eml"}));
    queue->Actions().Add(std::make_shared<DeleteMessage>());
    config.GetQueues().Add(queue);
    SaveConfig(config);

    {
        auto service = StartService(tvtest::BinaryPath("tavrel-service"));
        EventCheckMail checkMail;
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Processing message", 60s, 20)) << servicetest::ReadFile(LogPath());
        Child first(tvtest::BinaryPath("tavrel-service"), {"newcheck"}, output_.Path());
        Child second(tvtest::BinaryPath("tavrel-service"), {"newcheck"}, output_.Path());
        EXPECT_EQ(first.WaitForExit(240s), 0) << first.Output();
        EXPECT_EQ(second.WaitForExit(240s), 0) << second.Output();
        EXPECT_TRUE(tvtest::Eventually([&] { return mailtest::CountOnServer(account, "INBOX") == 0u; }, 60s));
        service->Terminate();
    }
    const auto copies = SavedCopies(saved);
    const auto twice = std::count_if(copies.begin(), copies.end(), [](const auto& entry) { return entry.second > 1; });
    std::printf("two newchecks during a check of the service: %zu messages, saved %zu, saved twice %zu\n", kMessages,
                copies.size(), static_cast<std::size_t>(twice));
    EXPECT_EQ(copies.size(), kMessages);
    EXPECT_EQ(twice, 0);

    // Another check that does not end in time.
    mailtest::Seed(account, "INBOX", ServedMessageWithSubject("late"));
    PrintedMessageDatabase(PathFromWide(GetDatabasePath())).Add(L"uid", L"key", L"");
    const auto lockPath = PathFromWide(GetDatabasePath() + L".check");
    auto held = platform::fs::OpenLockFile(lockPath, 0660);
    ASSERT_TRUE(held);
    ASSERT_TRUE(platform::fs::Lock(held->Get(), platform::fs::LockMode::Exclusive));
    const std::size_t connections = CountIn(LogPath(), "Connecting to account");
    EXPECT_EQ(NewCheck(tvtest::TestProgram("tavrel-service-checkwait"), {"1"}), 1) << lastOutput_;
    const auto texts = servicetest::LogTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Another process is checking the accounts of " + (root_.Path() / "var/lib/Tavrel").string() +
                                " and did not finish within 1 seconds; nothing was checked");
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account"), connections);
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 516u);
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 1u);
}

// The database of handled messages damaged between checks of the running service, and emptied
// while it is stopped: the check says what it found, and how many records it read, before it goes
// on.
TEST_F(EnvironmentFailureTest, DamagedDatabaseIsToldBeforeTheCheckGoesOn) {
    const auto account = mailtest::NewAccount();
    SeedSubjects(account, Subjects("m", 3));
    Config config;
    // No action: the messages stay on the server.
    config.GetQueues().Add(MakeQueue<IMAPQueue>(account, L"Keeping"));
    SaveConfig(config);
    const auto database = PathFromWide(GetDatabasePath());
    const std::string name = "The database of handled messages " + database.string();
    const std::string lost = name + " has lost records: ";

    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string line;
    } cases[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(2 * 516 + 100); },
         lost + "its last record is cut short after 100 bytes. 2 records were read; a message whose record was "
                "lost is handled again"},
        {"overwritten", [](std::string& bytes) { bytes.replace(0, 516, std::string(516, '\xab')); },
         lost + "1 of its 3 records is overwritten. 2 records were read; a message whose record was lost is "
                "handled again"},
        {"emptied", [](std::string& bytes) { bytes.clear(); },
         lost + "it holds 3 records fewer than when it was last read, without a compaction. 0 records were read; a "
                "message whose record was lost is handled again"},
    };
    EventCheckMail checkMail;
    std::size_t checks = 0;
    {
        auto service = StartService(tvtest::BinaryPath("tavrel-service"));
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, ++checks)) << servicetest::ReadFile(LogPath());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::string bytes = servicetest::ReadFile(database);
            ASSERT_EQ(bytes.size(), 3u * 516u);
            c.damage(bytes);
            ASSERT_TRUE(platform::fs::OverwriteFile(database, bytes, 0660));
            checkMail.Set();
            ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, ++checks)) << servicetest::ReadFile(LogPath());
            EXPECT_EQ(CountIn(LogPath(), c.line), 1u) << servicetest::ReadFile(LogPath());
            // The line comes before the check's first message. That check starts at the message
            // the one before ended with (m2), which it records again when its record was lost.
            const auto texts = servicetest::LogTexts();
            const auto line = std::find(texts.begin(), texts.end(), c.line);
            ASSERT_NE(line, texts.end());
            EXPECT_EQ(*(line - 1), "Retrieving messages");
        }
        service->Terminate();
    }
    // Emptied while the service is stopped: only its emptiness can tell.
    ASSERT_TRUE(platform::fs::OverwriteFile(database, "", 0660));
    {
        auto service = StartService(tvtest::BinaryPath("tavrel-service"));
        checkMail.Set();
        ASSERT_TRUE(WaitForText(LogPath(), "Finished", 60s, ++checks)) << servicetest::ReadFile(LogPath());
        service->Terminate();
    }
    EXPECT_EQ(CountIn(LogPath(), name + " is empty: 0 records were read, and every message is handled as new"), 1u)
        << servicetest::ReadFile(LogPath());
    // A new database says nothing: the first check of all made it.
    EXPECT_EQ(CountIn(LogPath(), name), 4u);
}

// Print, then an action that fails for the environment (the SMTP server down, the save folder's file
// system read-only), then delete: every tick handles the kept message again, but its page prints
// once. Once the failure is mended the message goes on from the action that failed, and leaves the
// server.
TEST_F(EnvironmentFailureTest, AKeptMessageDoesNotRepeatTheActionsThatRan) {
    tvtest::CupsPeer cups;
    std::filesystem::create_directories(PathFromWide(GetDataFolder()));
    std::ofstream(PathFromWide(GetTemplatePath())) << "<!--cont-->{Subject}";
    const auto readOnly = output_.Path() / "read-only";
    std::optional<SmallDisk> disk;
    const auto forwarded = [](const std::string& subject) {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tvtest::PeerSetting("TAVREL_SMTP_OUTPUT"))) {
            count += entry.path().extension() == ".eml" &&
                     servicetest::ReadFile(entry.path()).find("Subject: Re: " + subject) != std::string::npos;
        }
        return count;
    };
    const auto saved = [&](const std::string&) { return SavedCopies(readOnly).size(); };
    const struct {
        const char* what;
        std::function<std::shared_ptr<IAction>()> action;
        std::function<void(Config&)> fail;
        std::function<void(Config&)> mend;
        std::function<std::size_t(const std::string&)> done;
    } cases[] = {
        {"SMTP server down", [] { return std::make_shared<ForwardMessage>(); },
         // Nothing listens there.
         [](Config& config) { config.smtpServer = L"127.0.0.80"; },
         [](Config& config) { config.smtpServer = L"localhost"; }, forwarded},
        {"read-only file system",
         [&] { return std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide(readOnly.string()) + L"/? subject ?.eml"}); },
         [&](Config&) {
             disk.emplace(readOnly, "1m");
             mailtest::Run("mount -o remount,ro '" + readOnly.string() + "'");
         },
         [&](Config&) { mailtest::Run("mount -o remount,rw '" + readOnly.string() + "'"); }, saved},
    };
    const auto jobs = [&](const std::string& subject) {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(cups.Output())) {
            count += entry.path().extension() == ".data" && servicetest::ReadFile(entry.path()) == subject;
        }
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto account = mailtest::NewAccount();
        const std::string subject = std::string("again-") + (c.what[0] == 'S' ? "smtp" : "disk");
        SeedSubjects(account, {subject});
        Config config;
        auto queue = MakeQueue<Pop3Queue>(account, L"Again");
        PrintBody::Settings print;
        print.printername = ToWide(tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE"));
        queue->Actions().Add(std::make_shared<PrintBody>(print));
        queue->Actions().Add(c.action());
        queue->Actions().Add(std::make_shared<DeleteMessage>());
        c.fail(config);

        constexpr int kTicks = 3;
        for (int tick = 0; tick < kTicks; ++tick) EXPECT_FALSE(queue->Process(false, config));
        EXPECT_EQ(CountIn(LogPath(), "Message 1 of 1 " + kKept), static_cast<std::size_t>(kTicks));
        EXPECT_EQ(CountIn(LogPath(), "Message 1 of 1 goes on at action 2; the actions before it ran at an earlier check"),
                  static_cast<std::size_t>(kTicks - 1));
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 1u);
        // Jobs reach the capture queue's folder a moment after the server took them.
        tvtest::Eventually([&] { return jobs(subject) >= 1; }, 30s);
        std::this_thread::sleep_for(1s);
        const std::size_t printed = jobs(subject);

        c.mend(config);
        EXPECT_TRUE(queue->Process(false, config));
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
        EXPECT_TRUE(tvtest::Eventually([&] { return c.done(subject) == 1; }, 30s));
        std::this_thread::sleep_for(1s);
        std::printf("%s for %d ticks, then mended: printed %zu, printed after the mend %zu, done %zu\n", c.what,
                    kTicks, printed, jobs(subject), c.done(subject));
        EXPECT_EQ(printed, 1u);
        EXPECT_EQ(jobs(subject), 1u);
        EXPECT_EQ(c.done(subject), 1u);
        std::filesystem::remove(LogPath());
    }
}

// An installation below a folder (scripts/install.sh --root) saves by default into its own data
// folder, not the machine's.
TEST_F(EnvironmentFailureTest, DefaultSavePathIsInTheRootsDataFolder) {
    const auto account = mailtest::NewAccount();
    SeedSubjects(account, {"rooted"});
    Config config;
    auto queue = MakeQueue<IMAPQueue>(account, L"Saving");
    queue->Actions().Add(std::make_shared<SaveMessage>());
    config.GetQueues().Add(queue);
    SaveConfig(config);
    EXPECT_EQ(SaveMessage().Fields().path, L"/var/lib/Tavrel/email/? Serial ?.eml");

    // What the machine's own folder holds, which the check must not touch.
    const std::filesystem::path machine = "/var/lib/Tavrel/email";
    const auto machineFiles = [&] {
        std::set<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(machine, error)) files.insert(entry.path());
        return files;
    };
    const auto before = machineFiles();

    ASSERT_EQ(NewCheck(), 0) << lastOutput_;
    const auto folder = root_.Path() / "var/lib/Tavrel/email";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << servicetest::ReadFile(LogPath());
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(servicetest::ReadFile(files[0]).find("Subject: rooted"), std::string::npos);
    EXPECT_EQ(CountIn(LogPath(), "Writing file: " + files[0].string()), 1u) << servicetest::ReadFile(LogPath());
    EXPECT_EQ(machineFiles(), before);
}

}  // namespace
}  // namespace environmentfailure
