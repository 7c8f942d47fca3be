#pragma once
#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {

// Where a failure lies. Environment: in what the work stands on rather than in what it handles (a
// print server that is down or refuses the job, a disk that is full or may not be written, a program
// that cannot be started), so that the same work may well succeed once that is mended. Work: anything
// else. Set where the cause is known; an account's check keeps a message on the server when one of
// its actions fails so (AccountQueue).
enum class FailureKind : std::uint8_t { Work, Environment };

// A failure handed back as a value: its code (an errno value or a code of a range in
// base/ErrorCodes.h), a text that names the cause, in UTF-8, and where the failure lies.
struct Error {
    std::uint32_t code = 0;
    std::string text;
    FailureKind kind = FailureKind::Work;
};

// The kind of a failed file operation's errno value: a disk that is full (ENOSPC, EDQUOT) or a
// file or folder that may not be written or read (EROFS, EACCES) is the environment's.
constexpr FailureKind FileFailureKind(int code) {
    return code == ENOSPC || code == EDQUOT || code == EROFS || code == EACCES ? FailureKind::Environment
                                                                                : FailureKind::Work;
}

}  // namespace platform
