#pragma once
#include "platform/fs/UniqueFd.h"

#include <chrono>

// Held by the one process that checks the accounts of a data folder: the service for the checks of
// one tick or check-now request, "newcheck" from the deletion of the database to the end of its
// check. Two checks of one folder at once would both take a new message before either had recorded
// it, and handle it twice. A lock on "printed.tvdb.check" beside the database, released by the
// system when its holder ends.
class CheckLock {
public:
    // Waits at most `wait` for another holder to let go. Throws the text-only Exception, of kind
    // Environment, saying that another process checks the folder when it did not.
    explicit CheckLock(std::chrono::seconds wait);

private:
    platform::fs::UniqueFd fd_;
};
