#include "service/accounts/PendingDeletions.h"

#include "base/Strings.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::wstring kAccountA = L"11111111111111111111111111111111";
const std::wstring kAccountB = L"22222222222222222222222222222222";

// Checks running side by side (the service and a manual check) each add and take out their own
// deletions; none may write back a list that lacks another's change.
TEST(PendingDeletionsTest, ChangesMadeAtTheSameTimeAreAllKept) {
    tvtest::TempDir dir;
    const auto file = dir.Path() / "printed.tvdb.pending";
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    std::vector<std::wstring> taken;
    for (int i = 0; i < kEach; ++i) taken.push_back(L"b" + std::to_wstring(i));
    for (const auto& uid : taken) PendingDeletions(file).Add(kAccountB, uid);

    std::vector<std::thread> checks;
    for (int writer = 0; writer < kWriters; ++writer) {
        checks.emplace_back([&, writer] {
            for (int i = 0; i < kEach; ++i) PendingDeletions(file).Add(kAccountA, std::to_wstring(writer) + L"-" + std::to_wstring(i));
        });
    }
    checks.emplace_back([&] {
        for (const auto& uid : taken) PendingDeletions(file).Remove(kAccountB, {uid});
    });
    for (auto& check : checks) check.join();

    auto added = PendingDeletions(file).For(kAccountA);
    EXPECT_EQ(added.size(), static_cast<std::size_t>(kWriters * kEach));
    std::sort(added.begin(), added.end());
    EXPECT_EQ(std::unique(added.begin(), added.end()), added.end());
    EXPECT_TRUE(PendingDeletions(file).For(kAccountB).empty());
}

// Appended lines, each whole: a line that a crash cut short is not read, and the next deletion cuts
// it off rather than completing it into a line that names another message (uid "u2" of "u2x").
TEST(PendingDeletionsTest, ALineCutShortIsNeitherReadNorCompleted) {
    tvtest::TempDir dir;
    const auto file = dir.Path() / "printed.tvdb.pending";
    const std::string a = ToNarrow(kAccountA);
    std::ofstream(file, std::ios::binary) << a << " u1\n" << a << " u2";
    PendingDeletions pending(file);
    EXPECT_EQ(pending.For(kAccountA), std::vector<std::wstring>{L"u1"});
    pending.Add(kAccountA, L"u3");
    pending.Add(kAccountA, L"u3");
    EXPECT_EQ(pending.For(kAccountA), (std::vector<std::wstring>{L"u1", L"u3"}));
    EXPECT_EQ(servicetest::ReadFile(file), a + " u1\n" + a + " u3\n" + a + " u3\n");

    // A file that is all one cut line.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << a << " u4";
    pending.Add(kAccountB, L"u5");
    EXPECT_EQ(servicetest::ReadFile(file), ToNarrow(kAccountB) + " u5\n");
    pending.Remove(kAccountB, {L"u5"});
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Only the temporary files of rewrites go: six letters or digits after the list's name and a dot.
TEST(PendingDeletionsTest, LeftoverTemporaryFilesAreRemoved) {
    tvtest::TempDir dir;
    const auto file = dir.Path() / "printed.tvdb.pending";
    const char* kept[] = {"printed.tvdb.pending", "printed.tvdb.pending.lock", "printed.tvdb.pending.Ab12C",
                          "printed.tvdb.pending.Ab12Cde", "printed.tvdb.Ab12Cd", "printed.tvdb"};
    for (const char* name : kept) std::ofstream(dir.Path() / name) << "x";
    for (const char* name : {"printed.tvdb.pending.Ab12Cd", "printed.tvdb.pending.000000"}) {
        std::ofstream(dir.Path() / name) << "cut short";
    }
    PendingDeletions(file).RemoveLeftovers();
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>(std::begin(kept), std::end(kept))));
}

}  // namespace
