// The account list's minute tick: each account counts its interval down, and every sixtieth tick
// compacts the database of handled messages.
#include "base/Exception.h"
#include "common/Files.h"
#include "common/XMLReader.h"
#include "service/accounts/Config.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An account whose checks fail at once, before any network; it notes the tick of each check.
class OfflineQueue : public Pop3Queue {
public:
    std::vector<int> checkedAt;
    int ticks = 0;

    // Counts before delegating, so a Process call made from inside the base Tick records the
    // number of the tick in progress rather than the one before it.
    void Tick(bool trace, Config& config) override {
        ++ticks;
        Pop3Queue::Tick(trace, config);
    }
    bool Process(bool trace, Config& config) override {
        checkedAt.push_back(ticks);
        return Pop3Queue::Process(trace, config);
    }

protected:
    // Throwing here ends every check before any network session exists, while Process is still
    // entered and records its tick.
    std::shared_ptr<MailProtocol> NewSession() const override { throw Exception(std::wstring(L"offline")); }
};

class QueuesTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root_.Path() / "var/lib"); }

    // Reads the whole log from the start on each call, so the count is cumulative across the test.
    std::size_t CompactionsLogged() {
        std::ifstream in(PathFromWide(GetLogPath()), std::ios::binary);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);) count += line.find("Compacting database") != std::string::npos;
        return count;
    }
    // std::filesystem::file_size throws if the database file does not exist yet.
    static std::uintmax_t DatabaseSize() { return fs::file_size(PathFromWide(GetDatabasePath())); }

    tvtest::TempRoot root_;
    Config config_;
};

TEST_F(QueuesTest, IntervalFromTheFileSetsTheTicksOfTheChecks) {
    auto queue = std::make_shared<OfflineQueue>();
    std::wistringstream xml(L"<pop3queue><interval>5</interval></pop3queue>");
    XMLReader reader;
    reader.Push(queue.get());
    reader.ParseXml(xml);
    config_.GetQueues().Add(queue);

    // With an interval of 5, fifteen ticks give checks on ticks 5, 10 and 15.
    for (int tick = 0; tick < 15; ++tick) config_.GetQueues().Tick(false, config_);
    EXPECT_EQ(queue->checkedAt, (std::vector<int>{5, 10, 15}));

    // A check-now request checks at once and restarts the interval.
    for (int tick = 0; tick < 2; ++tick) config_.GetQueues().Tick(false, config_);
    // After 17 ticks the request checks at tick 17 without counting a tick; five more ticks bring
    // the next check to 22, five after the request.
    config_.GetQueues().CheckNow(false, config_);
    for (int tick = 0; tick < 5; ++tick) config_.GetQueues().Tick(false, config_);
    EXPECT_EQ(queue->checkedAt, (std::vector<int>{5, 10, 15, 17, 22}));
}

TEST_F(QueuesTest, EverySixtiethTickCompactsTheDatabase) {
    const std::wstring account = L"11111111111111111111111111111111";
    PrintedMessageDatabase database;
    for (const wchar_t* uid : {L"a", L"b", L"c"}) database.Add(uid, uid, account);
    database.MarkDeleted(L"a", account);
    Queues& queues = config_.GetQueues();

    // Ticks 1 to 29 here and 30 to 59 below make 59 ticks, so the single Tick after them is the
    // sixtieth.
    for (int tick = 1; tick < 30; ++tick) queues.Tick(false, config_);
    // Neither a check-now request nor loading the configuration moves the count.
    for (int request = 0; request < 5; ++request) queues.CheckNow(false, config_);
    std::ofstream(PathFromWide(GetConfigPath()), std::ios::binary) << "<config><queues></queues></config>";
    config_.Load();
    for (int tick = 30; tick < 60; ++tick) queues.Tick(false, config_);
    EXPECT_EQ(CompactionsLogged(), 0u);
    // Each record takes 516 bytes; the three records stay until a compaction drops the one marked
    // deleted.
    EXPECT_EQ(DatabaseSize(), 3 * 516u);

    queues.Tick(false, config_);
    EXPECT_EQ(CompactionsLogged(), 1u);
    EXPECT_EQ(DatabaseSize(), 2 * 516u);

    // A compaction that fails reaches the caller, and the next tick tries again.
    database.MarkDeleted(L"b", account);
    // Another 59 ticks, so the Tick made while the lock is held is the 120th.
    for (int tick = 1; tick < 60; ++tick) queues.Tick(false, config_);
    {
        // An exclusive flock held on the database file makes that compaction fail, and its
        // Exception propagates out of Tick.
        const int held = ::open(PathFromWide(GetDatabasePath()).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_THROW(queues.Tick(false, config_), Exception);
        ::close(held);
    }
    EXPECT_EQ(DatabaseSize(), 2 * 516u);
    queues.Tick(false, config_);
    // Three lines: the first compaction, the failed attempt, and the retry on this tick.
    EXPECT_EQ(CompactionsLogged(), 3u);
    EXPECT_EQ(DatabaseSize(), 516u);
}

}  // namespace
