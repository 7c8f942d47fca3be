#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Paths are wide text with '/' separators; folders are returned without a trailing separator unless
// said otherwise. Wide paths reach the file system as UTF-8.

// The data folder, "/var/lib/Tavrel" (under the platform root); made (one level) when missing.
// Throws "Unable to get folder CSIDL_COMMON_APPDATA" or "The configuration folder does not exist,
// please reinstall Tavrel to create it." (text-and-line forms).
std::wstring GetDataFolder();

// A path in the data folder as stored settings name it, as an installed system has it
// ("/var/lib/Tavrel/email/1.eml"): the same place in the data folder this program uses (under the
// platform root). Any other path is returned as it is.
std::wstring PlaceInDataFolder(std::wstring_view path);

// Fixed files in the data folder; each call finds (and makes) the folder anew.
std::wstring GetTemplatePath();   // template.txt
std::wstring GetTracePath();      // tvtrace.log
std::wstring GetDatabasePath();   // printed.tvdb
std::wstring GetConfigPath();     // tvconfig.xml
std::wstring GetLogPath();        // log.txt

// The running program's file, its folder with a trailing '/' (GetInstallFolder) and without
// (GetModuleFolder).
std::wstring GetModuleFilePath();
std::wstring GetInstallFolder();
std::wstring GetModuleFolder();

// The temporary folder, with a trailing '/': a folder private to the effective user (mode 0700)
// inside the data folder, "temp-<uid>", made when missing.
std::wstring GetTempFolder();

// True when an entry of that name exists. '*' and '?' in the last component match any entry of
// its folder.
bool FileExists(std::wstring_view path);

// Size of an existing file; throws the system-error Exception.
std::uint64_t GetFileLength(std::wstring_view path);

// True when a 32-bit build of the program runs on a 64-bit kernel.
bool IsWow64();

// Conversions between the wide paths of the model and the file system's.
std::filesystem::path PathFromWide(std::wstring_view path);
std::wstring WideFromPath(const std::filesystem::path& path);
