// Runs a program the way systemd runs a unit with RestrictSUIDSGID=yes: a system call that would set
// a set-user-ID or set-group-ID bit (chmod, mkdir, mknod, or open creating a file) fails with EPERM,
// in the program and in every process it starts.
//   setid_refused PROGRAM [ARGUMENT...]
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <variant>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this processor"
#endif

constexpr std::uint32_t kSetIdBits = 06000;

// A call whose mode argument is checked; for the open calls only when their flags create a file.
struct Guarded {
    long number;
    int modeArgument;
    int flagsArgument;  // -1: the call always creates or changes a mode
};

// The low 32 bits of an argument (little-endian): modes and flags fit in them.
constexpr std::uint32_t ArgumentOffset(int index) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<std::size_t>(index));
}

enum class Target { Allow, Deny };

// A jump's end: a number of statements to skip (0: the next one) or one of the two verdicts.
using End = std::variant<std::uint8_t, Target>;

class Filter {
public:
    void Statement(std::uint16_t code, std::uint32_t value) { code_.push_back(BPF_STMT(code, value)); }
    void Jump(std::uint16_t code, std::uint32_t value, End whenTrue, End whenFalse) {
        sock_filter jump = BPF_JUMP(code, value, 0, 0);
        for (const auto& [end, offset, isTrue] : {std::tuple{whenTrue, &jump.jt, true}, std::tuple{whenFalse, &jump.jf, false}}) {
            if (const auto* skip = std::get_if<std::uint8_t>(&end)) *offset = *skip;
            else patches_.push_back({code_.size(), isTrue, std::get<Target>(end)});
        }
        code_.push_back(jump);
    }
    // The two verdicts close the program; the jumps to them learn their distance.
    std::vector<sock_filter> Finish() {
        const std::size_t allow = code_.size();
        Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
        const std::size_t deny = code_.size();
        Statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
        for (const Patch& patch : patches_) {
            const auto offset = static_cast<std::uint8_t>((patch.target == Target::Allow ? allow : deny) - patch.at - 1);
            (patch.whenTrue ? code_[patch.at].jt : code_[patch.at].jf) = offset;
        }
        return code_;
    }

private:
    struct Patch {
        std::size_t at;
        bool whenTrue;
        Target target;
    };
    std::vector<sock_filter> code_;
    std::vector<Patch> patches_;
};

std::vector<sock_filter> RestrictSetIdBits() {
    const std::vector<Guarded> guarded = {
        {SYS_fchmod, 1, -1}, {SYS_fchmodat, 2, -1}, {SYS_mkdirat, 2, -1}, {SYS_mknodat, 2, -1}, {SYS_openat, 3, 2},
#ifdef SYS_chmod
        {SYS_chmod, 1, -1}, {SYS_mkdir, 1, -1}, {SYS_mknod, 1, -1}, {SYS_open, 2, 1}, {SYS_creat, 1, -1},
#endif
    };
    constexpr std::uint8_t kNext = 0;
    Filter filter;
    filter.Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    filter.Jump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, kNext, Target::Allow);
    for (const Guarded& call : guarded) {
        const bool creating = call.flagsArgument >= 0;
        filter.Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
        // Another call: past the rest of this block, to the next one (or the final Allow).
        filter.Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), kNext,
                    static_cast<std::uint8_t>(creating ? 4 : 2));
        if (creating) {
            filter.Statement(BPF_LD | BPF_W | BPF_ABS, ArgumentOffset(call.flagsArgument));
            filter.Jump(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, kNext, Target::Allow);
        }
        filter.Statement(BPF_LD | BPF_W | BPF_ABS, ArgumentOffset(call.modeArgument));
        filter.Jump(BPF_JMP | BPF_JSET | BPF_K, kSetIdBits, Target::Deny, Target::Allow);
    }
    return filter.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: setid_refused PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::vector<sock_filter> code = RestrictSetIdBits();
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("setid_refused: seccomp");
        return 1;
    }
    ::execv(argv[1], argv + 1);
    std::perror("setid_refused: exec");
    return 127;
}
