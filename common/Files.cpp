/*
 * Maps the model's wide paths to the file system and finds the program's folders: the data folder
 * under the common application data folder, a per-user temporary folder inside it, and the folder
 * of the running executable. Wide text converts through UTF-8 in both directions. Failures surface
 * as Exception, carrying either a text or a system error code.
 */
#include "common/Files.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FileSystem.h"
#include "platform/paths/Root.h"
#include "platform/process/CurrentProcess.h"

#include <cerrno>

namespace {

constexpr const char* kDataFolderName = "Tavrel";

// Calls GetDataFolder on each use, so every fixed path may make the folder or throw.
std::wstring InDataFolder(std::wstring_view name) { return GetDataFolder() + L"/" + std::wstring(name); }

}  // namespace

std::filesystem::path PathFromWide(std::wstring_view path) { return ToNarrow(path, CP_UTF8); }

std::wstring WideFromPath(const std::filesystem::path& path) { return ToWide(path.native(), CP_UTF8); }

std::wstring GetDataFolder() {
    const auto common = platform::fs::CommonAppDataFolder();
    if (!common) throw Exception(L"Unable to get folder CSIDL_COMMON_APPDATA", TV_HERE);
    const auto folder = *common / kDataFolderName;
    // The folder is made only when nothing exists at that path; if making it fails, the reinstall
    // message is thrown.
    if (!platform::fs::EntryExists(folder) && !platform::fs::MakeFolder(folder, 0777)) {
        throw Exception(L"The configuration folder does not exist, please reinstall Tavrel to create it.", TV_HERE);
    }
    return WideFromPath(folder);
}

std::wstring PlaceInDataFolder(std::wstring_view path) {
    const std::filesystem::path installed = platform::fs::InstalledCommonAppDataFolder() / kDataFolderName;
    const std::filesystem::path named = PathFromWide(path);
    // Empty when the two paths cannot be related, such as a relative name against the absolute
    // folder. A path outside the folder starts with "..". In both cases the text is returned
    // unchanged.
    const std::filesystem::path inside = named.lexically_normal().lexically_relative(installed);
    if (inside.empty() || *inside.begin() == "..") return std::wstring(path);
    // The normalised relative part serves only for the test; UnderRoot receives the path as it was
    // named.
    return WideFromPath(platform::paths::UnderRoot(named));
}

std::wstring GetTemplatePath() { return InDataFolder(L"template.txt"); }
std::wstring GetTracePath() { return InDataFolder(L"tvtrace.log"); }
std::wstring GetDatabasePath() { return InDataFolder(L"printed.tvdb"); }
std::wstring GetConfigPath() { return InDataFolder(L"tvconfig.xml"); }
std::wstring GetLogPath() { return InDataFolder(L"log.txt"); }

std::wstring GetModuleFilePath() { return WideFromPath(platform::fs::ExecutablePath()); }

std::wstring GetInstallFolder() {
    const std::wstring path = GetModuleFilePath();
    // The last '/' splits off the executable's name; for example, /opt/x/bin/tv gives /opt/x/bin/.
    const auto slash = path.rfind(L'/');
    if (slash == std::wstring::npos) throw Exception(L"Unable to find installation folder", TV_HERE);
    return path.substr(0, slash + 1);
}

std::wstring GetModuleFolder() {
    const std::wstring path = GetModuleFilePath();
    const auto slash = path.rfind(L'/');
    // Uses the same split as GetInstallFolder, but fails with ENOENT and returns the folder
    // without its trailing '/'.
    if (slash == std::wstring::npos) throw Exception(static_cast<std::uint32_t>(ENOENT), TV_HERE);
    return path.substr(0, slash);
}

std::wstring GetTempFolder() {
    // The effective user id in the name gives each user a separate folder, for example temp-1000.
    const std::wstring folder = GetDataFolder() + L"/temp-" + std::to_wstring(platform::process::EffectiveUserId());
    platform::fs::EnsurePrivateFolder(PathFromWide(folder));
    return folder + L"/";
}

bool FileExists(std::wstring_view path) {
    const auto native = PathFromWide(path);
    const std::string name = native.filename().string();
    // Only the last component is tested for wildcards; a '*' in a folder name is looked up as an
    // ordinary name.
    if (name.find_first_of("*?") != std::string::npos) {
        return platform::fs::AnyEntryMatches(native.parent_path(), name);
    }
    return platform::fs::EntryExists(native);
}

std::uint64_t GetFileLength(std::wstring_view path) {
    // The size comes from the opened descriptor's status, so a path that cannot be opened for
    // reading throws even when it exists.
    const auto fd = platform::fs::OpenForReading(PathFromWide(path));
    if (!fd) throw Exception(fd.GetError().code, TV_HERE);
    const auto status = platform::fs::StatusOf(fd->Get());
    if (!status) throw Exception(status.GetError().code, TV_HERE);
    return status->size;
}

bool IsWow64() { return platform::process::IsThirtyTwoBitOnSixtyFourBitKernel(); }
