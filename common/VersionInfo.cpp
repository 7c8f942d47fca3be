/*
 * Reports version numbers compiled into the program, after checking only that the given file
 * exists; the path has no other effect on the numbers.
 */
#include "common/VersionInfo.h"

#include "BuildVersion.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/fs/FileStatus.h"

#include <utility>

VersionInfo::VersionInfo(std::wstring path) : path_(std::move(path)) {}

FixedFileInfo VersionInfo::GetFixedFileInfo() const {
    if (const auto status = platform::fs::StatusOf(ToNarrow(path_, CP_UTF8)); !status) {
        throw Exception(status.GetError().code, TV_HERE);
    }
    using namespace platform::version;
    FixedFileInfo fixed;
    // Each number is masked to 16 bits and packed two to a word: major 2 and minor 5 give
    // 0x00020005.
    fixed.fileVersionMS = (kMajor & 0xFFFF) << 16 | (kMinor & 0xFFFF);
    fixed.fileVersionLS = (kPatch & 0xFFFF) << 16 | (kBuild & 0xFFFF);
    fixed.productVersionMS = fixed.fileVersionMS;
    fixed.productVersionLS = fixed.fileVersionLS;
    return fixed;
}

// Each getter rebuilds the record, so each one checks the file again and may throw.
std::int32_t VersionInfo::GetBuildNumber() const {
    return static_cast<std::int32_t>(GetFixedFileInfo().fileVersionLS & 0xFFFF);
}

std::int32_t VersionInfo::GetMajor() const {
    return static_cast<std::int32_t>(GetFixedFileInfo().fileVersionMS >> 16);
}

std::int32_t VersionInfo::GetMinor() const {
    return static_cast<std::int32_t>(GetFixedFileInfo().fileVersionMS & 0xFFFF);
}
