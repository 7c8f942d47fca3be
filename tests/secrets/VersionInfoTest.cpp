/*
 * Reads the version numbers from the running test program's own file and compares them with the
 * build constants. It also checks that a missing file raises an Exception carrying the system's
 * error code.
 */
#include "BuildVersion.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "common/VersionInfo.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(VersionInfo, NumbersOfTheRunningProgram) {
    const VersionInfo version(GetModuleFilePath());
    EXPECT_EQ(version.GetBuildNumber(), static_cast<std::int32_t>(platform::version::kBuild));
    EXPECT_EQ(version.GetMajor(), static_cast<std::int32_t>(platform::version::kMajor));
    EXPECT_EQ(version.GetMinor(), static_cast<std::int32_t>(platform::version::kMinor));
    const FixedFileInfo info = version.GetFixedFileInfo();
    // The low 16 bits of fileVersionLS hold the build number.
    EXPECT_EQ(info.fileVersionLS & 0xFFFF, platform::version::kBuild);
}

TEST(VersionInfo, MissingFileThrows) {
    try {
        VersionInfo(L"/nonexistent/tavrel-service").GetBuildNumber();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The error code is the system's errno value for a missing file.
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENOENT));
    }
}

}  // namespace
