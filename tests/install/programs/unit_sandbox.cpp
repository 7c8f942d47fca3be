// Runs a program, as root, the way systemd runs the service's unit, as far as that can be done
// without systemd: in mount and host-name namespaces of its own with the unit's view of the file
// system (ProtectSystem=full, ProtectKernelTunables, ProtectHome, PrivateDevices with the sound cards
// bound in, ProtectProc=invisible), as the unit's user with no capability and no way to gain one,
// with its umask, and under its system call filter (SystemCallFilter, SystemCallArchitectures=native,
// SystemCallErrorNumber=EPERM), RestrictAddressFamilies and RestrictNamespaces. What needs systemd
// itself (the device cgroup, PrivateTmp, RemoveIPC) is left out.
//   unit_sandbox UID GID GROUPS CALLS PROGRAM [ARGUMENT...]
// GROUPS: the supplementary groups, separated by commas (empty: none). CALLS: a file naming the
// system calls that the filter allows, one a line.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "unit_sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

bool Exists(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0;
}

void Mount(const char* source, const char* target, const char* type, unsigned long flags, const char* data = nullptr) {
    if (::mount(source, target, type, flags, data) != 0) Fail(std::string("mount ") + target);
}

// A folder seen read-only from here on, with what is mounted below it.
void ReadOnly(const char* path) {
    if (!Exists(path)) return;
    Mount(path, path, nullptr, MS_BIND | MS_REC);
    Mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY);
}

// ProtectHome=yes: the folders are there but empty and closed to everyone.
void Inaccessible(const char* path) {
    if (Exists(path)) Mount("tmpfs", path, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RDONLY, "mode=000");
}

// PrivateDevices=yes with BindPaths=-/dev/snd: a /dev of its own with the pseudo devices, the
// shared memory folder and the sound cards, read-only.
void PrivateDevices() {
    char staging[] = "/tmp/unit-dev-XXXXXX";
    if (!::mkdtemp(staging)) Fail("mkdtemp");
    const std::string dev = staging;
    Mount("tmpfs", staging, "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=755");
    for (const char* name : {"null", "zero", "full", "random", "urandom", "tty"}) {
        const std::string host = std::string("/dev/") + name;
        if (!Exists(host.c_str())) continue;
        const std::string node = dev + "/" + name;
        const int fd = ::open(node.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) Fail("create " + node);
        ::close(fd);
        Mount(host.c_str(), node.c_str(), nullptr, MS_BIND);
    }
    for (const char* folder : {"shm", "snd"}) {
        const std::string host = std::string("/dev/") + folder;
        if (!Exists(host.c_str())) continue;
        const std::string inside = dev + "/" + folder;
        if (::mkdir(inside.c_str(), 0755) != 0) Fail("mkdir " + inside);
        Mount(host.c_str(), inside.c_str(), nullptr, MS_BIND | MS_REC);
    }
    for (const auto& [name, target] : {std::pair{"fd", "/proc/self/fd"}, {"stdin", "/proc/self/fd/0"},
                                        {"stdout", "/proc/self/fd/1"}, {"stderr", "/proc/self/fd/2"}}) {
        if (::symlink(target, (dev + "/" + name).c_str()) != 0) Fail("symlink");
    }
    Mount(staging, "/dev", nullptr, MS_MOVE);
    Mount(nullptr, "/dev", nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NOEXEC);
    ::rmdir(staging);
}

std::vector<gid_t> Groups(const std::string& list) {
    std::vector<gid_t> groups;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) groups.push_back(static_cast<gid_t>(std::stoul(item)));
    return groups;
}

using Filter = std::unique_ptr<void, void (*)(scmp_filter_ctx)>;

Filter NewFilter(std::uint32_t defaultAction) {
    Filter filter(seccomp_init(defaultAction), seccomp_release);
    if (!filter) Fail("seccomp_init");
    return filter;
}

void Load(const Filter& filter) {
    if (seccomp_load(filter.get()) != 0) Fail("seccomp_load");
}

// SystemCallFilter= with SystemCallErrorNumber=EPERM: only the named calls, on this processor's own
// system call table (SystemCallArchitectures=native: another's ends the process).
void AllowOnly(const std::vector<std::string>& calls) {
    Filter filter = NewFilter(SCMP_ACT_ERRNO(EPERM));
    for (const auto& name : calls) {
        const int number = seccomp_syscall_resolve_name(name.c_str());
        if (number == __NR_SCMP_ERROR) continue;  // not a call of this processor
        if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, number, 0) != 0) Fail("allow " + name);
    }
    Load(filter);
}

// The names in the file, read while the file is still within reach.
std::vector<std::string> ReadCalls(const char* file) {
    std::vector<std::string> calls;
    std::ifstream in(file);
    for (std::string name; std::getline(in, name);)
        if (!name.empty()) calls.push_back(name);
    if (calls.size() < 100) {
        errno = EINVAL;
        Fail(std::string("too few calls in ") + file);
    }
    return calls;
}

// RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6: a socket of any other kind fails as unsupported.
void RestrictAddressFamilies() {
    Filter filter = NewFilter(SCMP_ACT_ALLOW);
    for (int family = 0; family < AF_MAX; ++family) {
        if (family == AF_UNIX || family == AF_INET || family == AF_INET6) continue;
        if (seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                             SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(family))) != 0)
            Fail("socket rule");
    }
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                         SCMP_A0(SCMP_CMP_GE, static_cast<scmp_datum_t>(AF_MAX))) != 0)
        Fail("socket rule");
    Load(filter);
}

// RestrictNamespaces=yes: no new namespace and no joining one. clone3, whose flags a filter cannot
// see, is answered as unknown, as systemd does, so that the C library falls back to clone.
void RestrictNamespaces() {
    Filter filter = NewFilter(SCMP_ACT_ALLOW);
    for (const scmp_datum_t flag : {CLONE_NEWNS, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET,
                                     CLONE_NEWCGROUP}) {
        for (const int call : {SCMP_SYS(unshare), SCMP_SYS(clone)}) {
            if (seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EPERM), call, 1, SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)) != 0)
                Fail("namespace rule");
        }
    }
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EPERM), SCMP_SYS(setns), 0) != 0 ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0)
        Fail("namespace rule");
    Load(filter);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: unit_sandbox UID GID GROUPS CALLS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const auto uid = static_cast<uid_t>(std::stoul(argv[1]));
    const auto gid = static_cast<gid_t>(std::stoul(argv[2]));
    const std::vector<gid_t> groups = Groups(argv[3]);
    const std::vector<std::string> calls = ReadCalls(argv[4]);

    // PrivateMounts, ProtectHostname: namespaces of its own, whose mounts reach no other.
    if (::unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0) Fail("unshare");
    Mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE);
    // ProtectProc=invisible: other users' processes are not there.
    Mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=invisible");
    // ProtectSystem=full, ProtectKernelTunables.
    for (const char* path : {"/usr", "/boot", "/efi", "/etc", "/proc/sys", "/sys"}) ReadOnly(path);
    for (const char* path : {"/home", "/root", "/run/user"}) Inaccessible(path);
    PrivateDevices();

    // User=, Group=, SupplementaryGroups=, CapabilityBoundingSet= (empty), NoNewPrivileges=, UMask=.
    for (int capability = 0; capability <= CAP_LAST_CAP; ++capability)
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL) Fail("drop capability");
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) Fail("user");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("no new privileges");
    ::umask(0007);

    // LeakSanitizer looks at the threads with ptrace, which the filter refuses: in the sanitized
    // build, the programs under the filter look for no leaks.
    const char* options = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
    RestrictAddressFamilies();
    RestrictNamespaces();
    AllowOnly(calls);
    ::execv(argv[5], argv + 5);
    Fail(std::string("exec ") + argv[5]);
}
