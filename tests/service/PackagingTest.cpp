// The systemd unit, checked by systemd's own verifier against the built program.
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using namespace servicetest;

TEST(PackagingTest, TheUnitIsValidForSystemd) {
    // The test is skipped, not failed, when systemd-analyze is missing from /usr/bin or cannot be
    // executed.
    if (::access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "systemd-analyze is not installed";
    std::string unit = ReadFile(tvtest::SourcePath("packaging/tavrel.service"));
    ASSERT_NE(unit.find("Type=notify"), std::string::npos);
    ASSERT_NE(unit.find("RuntimeDirectory=tavrel"), std::string::npos);
    const std::string exec = "ExecStart=/usr/sbin/tavrel-service";
    const auto at = unit.find(exec);
    ASSERT_NE(at, std::string::npos);
    // Only the first ExecStart line is rewritten, to the built binary, because systemd-analyze
    // verify checks that the command it names exists.
    unit.replace(at, exec.size(), "ExecStart=" + tvtest::BinaryPath("tavrel-service").string());
    tvtest::TempDir folder;
    const auto path = folder.Path() / "tavrel.service";
    // The temporary stream is flushed and closed at the end of this statement, before verify reads
    // the file.
    std::ofstream(path) << unit;
    Child verify("/usr/bin/systemd-analyze", {"verify", path.string()}, folder.Path());
    EXPECT_EQ(verify.WaitForExit(60s), 0) << verify.Errors();
    // Verify can exit with 0 and still print warnings, so any stderr output also fails the test.
    EXPECT_EQ(verify.Errors(), "") << verify.Errors();
}

}  // namespace
