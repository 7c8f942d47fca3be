#include "service/PendingDeletions.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
