/*
 * Takes an exclusive lock on the ".check" file beside the database and holds it in fd_ for the
 * object's lifetime. A timeout becomes an Environment-kind message saying that another process is
 * checking the folder; any other open or lock failure is thrown as the system error.
 */
#include "service/accounts/CheckLock.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "common/Files.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>
#include <string>

namespace fs = platform::fs;

CheckLock::CheckLock(std::chrono::seconds wait) {
    const auto path = PathFromWide(GetDatabasePath() + L".check");
    auto fd = fs::OpenLockFile(path, 0660);
    if (!fd) throw Exception(fd.GetError(), TV_HERE);
    // A wait of none is one try.
    if (const auto locked = fs::LockWithin(fd->Get(), fs::LockMode::Exclusive, wait, path); !locked) {
        // Only a timeout means that another holder has the lock; every other locking error is a
        // real failure.
        if (locked.GetError().code != ETIMEDOUT) throw Exception(locked.GetError(), TV_HERE);
        std::wstring text = L"Another process is checking the accounts of " + GetDataFolder();
        if (wait.count() > 0) text += L" and did not finish within " + std::to_wstring(wait.count()) + L" seconds";
        throw Exception(text + L"; nothing was checked").SetKind(platform::FailureKind::Environment);
    }
    fd_ = std::move(*fd);
}
