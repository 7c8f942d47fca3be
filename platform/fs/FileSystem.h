#pragma once
#include "base/Result.h"
#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

// The machine's common application-data folder (/var/lib under the platform root). Nothing when it
// does not exist; under a private test root it is made on first use.
std::optional<std::filesystem::path> CommonAppDataFolder();
// The same folder as an installed system names it, outside any root: "/var/lib". Stored settings
// name it so, whichever root the program that reads them runs under.
std::filesystem::path InstalledCommonAppDataFolder();

// Full path of the running program's file. Throws the system-error Exception.
std::filesystem::path ExecutablePath();

// True when an entry of that name exists, a dangling symbolic link included.
bool EntryExists(const std::filesystem::path& path);

// True when any entry of `folder` matches `pattern`, where '*' stands for any run of characters and
// '?' for one character (nothing else is special).
bool AnyEntryMatches(const std::filesystem::path& folder, std::string_view pattern);

// A new file made with O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC; EEXIST when the name is taken.
Result<UniqueFd> CreateExclusive(const std::filesystem::path& path, std::uint32_t permissions = 0600);

// Makes one folder; a folder (or anything else) of that name that exists already is no failure.
Result<void> MakeFolder(const std::filesystem::path& folder, std::uint32_t permissions);

// A new empty file `folder`/`prefix`XXXXXX`suffix` with a random unique part, mode 0600.
// Throws the system-error Exception.
std::filesystem::path CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view suffix);

// A new empty folder `folder`/`prefix`XXXXXX with a random unique part, mode 0700.
// Throws the system-error Exception.
std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, std::string_view prefix);

// Makes sure `folder` is a directory of the effective user, not a symbolic link, with mode 0700
// (creating it, one level, when missing). Throws Exception when it cannot be made private.
void EnsurePrivateFolder(const std::filesystem::path& folder);

}  // namespace platform::fs
