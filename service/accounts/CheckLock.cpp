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
    if (!fd) throw Exception(fd.GetError().code, TV_HERE).SetKind(fd.GetError().kind);
    const auto locked = wait.count() > 0 ? fs::LockWithin(fd->Get(), fs::LockMode::Exclusive, wait, path)
                                         : fs::Lock(fd->Get(), fs::LockMode::ExclusiveNow);
    if (!locked) {
        const std::uint32_t code = locked.GetError().code;
        if (code != ETIMEDOUT && code != EWOULDBLOCK) throw Exception(code, TV_HERE).SetKind(locked.GetError().kind);
        std::wstring text = L"Another process is checking the accounts of " + GetDataFolder();
        if (wait.count() > 0) text += L" and did not finish within " + std::to_wstring(wait.count()) + L" seconds";
        throw Exception(text + L"; nothing was checked").SetKind(platform::FailureKind::Environment);
    }
    fd_ = std::move(*fd);
}
