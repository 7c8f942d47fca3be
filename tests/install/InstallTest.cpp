// scripts/install.sh into a private root: the installed programs find each other and their library,
// and the folders and keys that installation alone makes are there for the programs' own code.
#include "support/DovecotPeer.h"

#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/Event.h"
#include "common/SerialNumber.h"
#include "base/Strings.h"
#include "platform/crypto/SecretBox.h"
#include "platform/users/ServiceUser.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "support/Eventually.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Outcome {
    int exitCode = -1;
    std::string out;   // standard output and error together
};

// Runs a program with an argument vector and collects what it writes.
Outcome RunProgram(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    Outcome run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    if (error != 0) return run;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// Installs from the tests' own build folder. One install at a time: cmake --install writes its
// manifest into the build folder.
Outcome Install(const fs::path& root) {
    const auto lockPath = tvtest::BinaryPath("install-test.lock");
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    Outcome run = RunProgram({"/bin/bash", tvtest::SourcePath("scripts/install.sh").string(), "--root", root.string(),
                          "--build-dir", tvtest::BinaryPath("").string(), "--no-build"});
    if (lock >= 0) ::close(lock);
    return run;
}

unsigned Mode(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool IsExecutableFile(const fs::path& path) { return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program the unit starts, as an absolute path on the installed machine.
std::string UnitExecStart(const fs::path& unit) {
    std::ifstream in(unit);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("ExecStart=")) return line.substr(std::string("ExecStart=").size());
    }
    return {};
}

const std::string Usage = "Docspool\nCopyright Kestrane\n\nSyntax:\n\ndocspool printername filename\n\n";

// A fresh install into a private platform root, which is also this process's TAVREL_ROOT.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Outcome run = Install(Root());
        ASSERT_EQ(run.exitCode, 0) << run.out;
    }
    const fs::path& Root() const { return root_.Path(); }
    fs::path Under(const std::string& absolute) const { return Root() / fs::path(absolute).relative_path(); }

private:
    tvtest::TempRoot root_;
};

TEST_F(InstallTest, TheUnitStartsTheServiceInTheFolderOfDocspoolPagespoolAndThePdfLibrary) {
    const auto unit = Under("/usr/lib/systemd/system/tavrel.service");
    ASSERT_TRUE(fs::is_regular_file(unit));
    const std::string execStart = UnitExecStart(unit);
    ASSERT_EQ(execStart, "/usr/sbin/tavrel-service");

    // The running service's own folder is that of the file the kernel starts, links resolved.
    const auto service = Under(execStart);
    ASSERT_TRUE(IsExecutableFile(service)) << service;
    const auto real = fs::canonical(service);
    EXPECT_TRUE(real.string().starts_with(fs::canonical(Root()).string() + "/")) << real;
    const auto folder = real.parent_path();
    EXPECT_TRUE(IsExecutableFile(folder / "docspool"));
    EXPECT_TRUE(IsExecutableFile(folder / "pagespool"));
    EXPECT_TRUE(fs::is_regular_file(folder / "libtavrelpdf.so.1"));

    // tavrel-svc starts the service program beside it, and runs from its installed place.
    const auto svc = Under("/usr/sbin/tavrel-svc");
    ASSERT_TRUE(IsExecutableFile(svc));
    EXPECT_EQ(fs::canonical(svc.parent_path() / "tavrel-service"), real);
    const Outcome status = RunProgram({svc.string(), "status"});
    EXPECT_EQ(status.exitCode, 3) << status.out;
    EXPECT_EQ(status.out, "tavrel is stopped\n");
}

TEST_F(InstallTest, TheManagerLivesBesideTheServiceWithItsHelpAndStartsFromBin) {
    const auto folder = fs::canonical(Under("/usr/sbin/tavrel-service")).parent_path();
    const auto manager = Under("/usr/bin/tavrel-manager");
    ASSERT_TRUE(IsExecutableFile(manager));
    EXPECT_EQ(fs::canonical(manager), folder / "tavrel-manager");
    for (const char* topic : {"20", "80", "90", "100", "110", "120", "130", "140", "170", "180", "200", "210", "220", "230"})
        EXPECT_TRUE(fs::is_regular_file(folder / "help" / (std::string(topic) + ".html"))) << topic;
}

// The application menu lists the manager by a valid entry, with its icon as a scalable picture and
// drawn at the sizes the desktops look for first.
TEST_F(InstallTest, TheManagerHasAnApplicationMenuEntryWithItsIcons) {
    const auto entry = Under("/usr/share/applications/tavrel-manager.desktop");
    const Outcome valid = RunProgram({"/usr/bin/desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.out;
    const std::string text = ReadFile(entry);
    EXPECT_NE(text.find("\nExec=tavrel-manager\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=tavrel-manager\n"), std::string::npos) << text;

    const auto icons = Under("/usr/share/icons/hicolor");
    EXPECT_NE(ReadFile(icons / "scalable/apps/tavrel-manager.svg").find("<svg"), std::string::npos);
    for (const std::uint32_t size : {48u, 256u}) {
        const auto name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = ReadFile(icons / name / "apps/tavrel-manager.png");
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        // The header's width and height, big-endian.
        const auto number = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
            return value;
        };
        EXPECT_EQ(number(16), size) << name;
        EXPECT_EQ(number(20), size) << name;
    }
}

TEST_F(InstallTest, InstalledDocspoolLoadsItsLibraryFromBesideIt) {
    const auto docspool = fs::canonical(Under("/usr/sbin/tavrel-service")).parent_path() / "docspool";

    const Outcome usage = RunProgram({docspool.string()});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_EQ(usage.out, Usage);

    // Not a PDF: the library was loaded (2 would mean it was not) and found nothing to analyse.
    tvtest::TempDir files;
    const auto letter = files.Path() / "letter.txt";
    std::ofstream(letter) << "Dear reader,\nthis is no PDF.\n";
    const Outcome notPdf = RunProgram({docspool.string(), "tavrel-pdf", letter.string()});
    EXPECT_EQ(notPdf.exitCode, 6) << notPdf.out;
    EXPECT_EQ(notPdf.out, "Unable to analyse file: " + letter.string() + ": not a PDF document that can be read\n");
}

// The commands the README has a reader type, from installing to printing, name programs that are
// there once installed: ours in a folder on the PATH or by their full path, the scripts in the source
// tree. The commands of other programs (lpstat, nano) are taken as they are.
TEST_F(InstallTest, TheReadmesCommandsNameProgramsThatAreInstalled) {
    std::istringstream readme(ReadFile(tvtest::SourcePath("README.md")));
    std::vector<std::string> commands;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) inside = line == "## Install" || (inside && line != "## Layout");
        if (!inside || !line.starts_with("    ") || line.starts_with("     ") || line[4] == '<') continue;
        line = line.substr(4, line.find(" #") == std::string::npos ? std::string::npos : line.find(" #") - 4);
        std::replace(line.begin(), line.end(), ';', '\n');
        for (std::size_t at; (at = line.find("&&")) != std::string::npos;) line.replace(at, 2, "\n");
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part);) commands.push_back(part);
    }
    ASSERT_GT(commands.size(), 10u);

    const std::string tryRoot = "/tmp/tavrel-root/";
    for (const std::string& command : commands) {
        std::istringstream words(command);
        std::string word;
        // What runs: past sudo and the settings of its environment.
        while (words >> word && (word == "sudo" || word.find('=') != std::string::npos)) {
        }
        if (word.empty() || word == "export") continue;
        SCOPED_TRACE(command);
        if (word.starts_with("scripts/")) {
            EXPECT_TRUE(IsExecutableFile(tvtest::SourcePath(word)));
        } else if (word.starts_with(tryRoot)) {
            EXPECT_TRUE(IsExecutableFile(Under("/" + word.substr(tryRoot.size()))));
        } else if (word.starts_with("/")) {
            EXPECT_TRUE(IsExecutableFile(Under(word)));
        } else if (word.starts_with("tavrel") || word == "docspool" || word == "pagespool") {
            EXPECT_TRUE(IsExecutableFile(Under("/usr/bin/" + word)) || IsExecutableFile(Under("/usr/sbin/" + word)))
                << word << " is not in a folder on the PATH";
        }
    }
}

// Started through its link in sbin, the service takes the work of printing from the module in its
// own folder.
TEST_F(InstallTest, TheInstalledServicePrintsThroughTheActionModuleBesideIt) {
    servicetest::ForgiveFontconfigLeakInChildren();
    const auto service = Under("/usr/sbin/tavrel-service");
    EXPECT_TRUE(fs::is_regular_file(fs::canonical(service).parent_path() / "tavrel-actions.so"));
    const tvtest::TempDir files;
    const auto page = files.Path() / "page.html";
    std::ofstream(page) << "<p>Installed</p>";
    const Outcome print =
        RunProgram({service.string(), "print", page.string(), tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE")});
    EXPECT_EQ(print.exitCode, 0) << print.out;
    const std::string log = servicetest::ReadFile(servicetest::LogPath());
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

TEST_F(InstallTest, TheSerialCounterAdvancesAndPasswordsUseTheInstalledMachineKey) {
    EXPECT_EQ(Mode(Under("/var/lib/Tavrel")), 02770u);
    EXPECT_EQ(Mode(Under("/var/lib/tavrel-registry/Software/Kestrane/Tavrel 2")), 02770u);
    EXPECT_EQ(Mode(Under("/etc/tavrel")), 0750u);

    // The counter's key is never made by the program: without installation it stays 0.
    const std::uint32_t before = GetSerialNumber();
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), before + 1);

    const auto keyPath = Under("/etc/tavrel/machine.key");
    ASSERT_TRUE(fs::is_regular_file(keyPath));
    EXPECT_EQ(Mode(keyPath), 0640u);
    const std::string key = ReadFile(keyPath);
    EXPECT_EQ(key.size(), 32u);
    const auto sealed = platform::crypto::Seal("secret");
    const auto opened = platform::crypto::Open(sealed);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(std::string(opened->begin(), opened->end()), "secret");
    EXPECT_EQ(ReadFile(keyPath), key) << "the programs made a key of their own";
}

TEST_F(InstallTest, InstallingAgainKeepsKeyAndCounterAndRestoresTheRights) {
    const auto keyPath = Under("/etc/tavrel/machine.key");
    const std::string key = ReadFile(keyPath);
    SetSerialNumber(41);
    ASSERT_EQ(::chmod(Under("/var/lib/Tavrel").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(keyPath.c_str(), 0644), 0);

    const Outcome again = Install(Root());
    ASSERT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(ReadFile(keyPath), key);
    EXPECT_EQ(Mode(keyPath), 0640u);
    EXPECT_EQ(Mode(Under("/var/lib/Tavrel")), 02770u);
    EXPECT_EQ(GetSerialNumber(), 41u);
}

// The installed unit, as systemd reads it from the installed tree, and the lines that keep the service
// to what its work needs.
TEST_F(InstallTest, TheInstalledUnitIsValidAndRunsTheServiceWithoutRoot) {
    if (::access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "systemd-analyze is not installed";
    const auto units = Under("/usr/lib/systemd/system");
    // Every root systemd runs has the target that a unit's default dependencies name.
    fs::copy_file("/usr/lib/systemd/system/sysinit.target", units / "sysinit.target");
    const Outcome verify = RunProgram({"/usr/bin/systemd-analyze", "verify", "--root=" + Root().string(), "tavrel.service"});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_EQ(verify.out, "");

    std::vector<std::string> lines;
    std::ifstream in(units / "tavrel.service");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    for (const char* wanted :
         {"User=tavrel", "Group=tavrel", "SupplementaryGroups=audio", "NoNewPrivileges=yes", "PrivateTmp=yes",
          "ProtectSystem=full", "ProtectKernelTunables=yes", "ProtectKernelModules=yes", "ProtectControlGroups=yes",
          "RestrictSUIDSGID=yes", "LockPersonality=yes", "RestrictRealtime=yes", "CapabilityBoundingSet=",
          "ReadWritePaths=/var/lib/Tavrel", "RuntimeDirectory=tavrel", "RuntimeDirectoryMode=2770", "RuntimeDirectoryPreserve=yes", "UMask=0007",
          "ProtectHome=yes", "PrivateDevices=yes", "BindPaths=-/dev/snd", "DeviceAllow=char-alsa rw", "ProtectClock=yes",
          "ProtectKernelLogs=yes", "ProtectHostname=yes", "ProtectProc=invisible", "PrivateMounts=yes", "RestrictNamespaces=yes",
          "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6", "SystemCallArchitectures=native", "SystemCallErrorNumber=EPERM",
          "RemoveIPC=yes"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), wanted), 1) << wanted;

    // systemd's own measure of what the unit leaves the service: 0 (nothing) to 10 (everything).
    const Outcome security =
        RunProgram({"/usr/bin/systemd-analyze", "security", "--offline=true", "--no-pager", (units / "tavrel.service").string()});
    const std::string overall = "Overall exposure level for tavrel.service: ";
    const auto at = security.out.find(overall);
    ASSERT_NE(at, std::string::npos) << security.out;
    const double exposure = std::stod(security.out.substr(at + overall.size()));
    EXPECT_LE(exposure, 3.0) << security.out;

    // The manager needs the run folder while the service is stopped, also after a boot that did not start it.
    std::ifstream tmpfiles(Under("/usr/lib/tmpfiles.d") / "tavrel.conf");
    std::string entry;
    while (std::getline(tmpfiles, entry) && (entry.empty() || entry[0] == '#')) {}
    EXPECT_EQ(entry, "d /run/tavrel 2770 tavrel tavrel -");
}

// The system calls that the unit's SystemCallFilter= lines allow, read as systemd reads them: the
// first line makes an allow list of its calls and groups, a later line beginning with "~" takes its
// own from it, and a later one without adds them again. Groups come from systemd-analyze.
std::set<std::string> AllowedCalls(const fs::path& unit) {
    std::map<std::string, std::vector<std::string>> members;
    std::istringstream listing(RunProgram({"/usr/bin/systemd-analyze", "syscall-filter", "--no-pager"}).out);
    std::string group;
    for (std::string line; std::getline(listing, line);) {
        if (line.starts_with("@")) group = line;
        const auto first = line.find_first_not_of(' ');
        if (first == 0 || first == std::string::npos || line[first] == '#') continue;
        members[group].push_back(line.substr(first));
    }
    std::function<void(const std::string&, std::set<std::string>&)> expand = [&](const std::string& name,
                                                                                 std::set<std::string>& into) {
        if (!name.starts_with("@")) {
            into.insert(name);
            return;
        }
        for (const auto& member : members[name]) expand(member, into);
    };
    std::set<std::string> allowed;
    std::ifstream in(unit);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("SystemCallFilter=")) continue;
        std::string value = line.substr(std::string("SystemCallFilter=").size());
        const bool takeAway = value.starts_with("~");
        std::istringstream names(takeAway ? value.substr(1) : value);
        std::set<std::string> calls;
        for (std::string name; names >> name;) expand(name, calls);
        for (const auto& call : calls) {
            if (takeAway) allowed.erase(call);
            else allowed.insert(call);
        }
    }
    return allowed;
}

// What /proc tells of a process: the fields of its status file.
std::map<std::string, std::string> ProcessStatus(pid_t pid) {
    std::map<std::string, std::string> fields;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto value = line.find_first_not_of(" \t", colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

// The type of the file system mounted last on the folder, from a process's mountinfo.
std::string FileSystemAt(const std::string& mountinfo, const std::string& folder) {
    std::string type;
    std::istringstream in(mountinfo);
    for (std::string line; std::getline(in, line);) {
        // "id parent major:minor root mount-point options [optional...] - type source options"
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        const auto separator = line.find(" - ");
        if (point == folder && separator != std::string::npos) {
            std::istringstream(line.substr(separator + 3)) >> type;
        }
    }
    return type;
}

// A variable of the environment, set while the object lives.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~EnvironmentVariable() { ::unsetenv(name_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
};

uid_t OwnerOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// How root's start reaches the service: through tavrel-svc on a machine without systemd, after a
// reboot emptied /run; or as the unit starts it: in the run folder that systemd made for the user,
// switched to the unit's user, view of the files and devices, system call filter, socket kinds and
// namespaces by unit_sandbox, and with any setting of a set-user-ID or set-group-ID bit refused
// (RestrictSUIDSGID). tavrel-svc, already the service's user then, only starts the program.
struct ServiceStart {
    const char* name;
    bool asTheUnit;
};
void PrintTo(const ServiceStart& start, std::ostream* out) { *out << start.name; }

// Root starts the installed service through tavrel-svc: it runs as the user tavrel, with no
// capability, and still prints, saves, plays a sound and runs a program. Needs that user (CTest's entry ServiceUser
// gives it one in a private mount namespace; see as-service-user.sh).
class ServiceUserTest : public InstallTest, public ::testing::WithParamInterface<ServiceStart> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root";
        user_ = platform::users::FindServiceUser();
        if (!user_) GTEST_SKIP() << "the system has no user tavrel";
        // The service's user must reach its installed programs.
        ASSERT_EQ(::chmod(Root().c_str(), 0755), 0);
        InstallTest::SetUp();
    }
    void TearDown() override {
        if (user_) RunProgram({Under("/usr/sbin/tavrel-svc").string(), "stop"});
    }

    std::optional<platform::users::ServiceUser> user_;
};

TEST_P(ServiceUserTest, RootStartsTheServiceAsItsOwnUserWhichStillPrintsSavesAndRunsPrograms) {
    servicetest::ForgiveFontconfigLeakInChildren();
    const auto data = Under("/var/lib/Tavrel");
    // What installation gives the service's user, and the key that only the group may read.
    for (const auto& [path, owner] : {std::pair{data, user_->uid},
                                      {Under("/var/lib/tavrel-registry/Software/Kestrane/Tavrel 2"), user_->uid},
                                      {Under("/etc/tavrel/machine.key"), 0u}}) {
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_uid, owner) << path;
        EXPECT_EQ(info.st_gid, user_->gid) << path;
    }

    auto account = mailtest::NewAccount();
    const std::string subject = "unprivileged " + Root().filename().string();
    mailtest::Seed(account, "INBOX", mailtest::SampleMessage(subject));
    Config config;
    auto queue = std::make_shared<IMAPQueue>();
    queue->Name() = L"As tavrel";
    queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
    PrintBodySettings body;
    body.printername = ToWide(tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"));
    queue->Actions().Add(std::make_shared<PrintBody>(body));
    queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessage::Settings{ToWide((data / "email").string()) + L"/? Serial ?.eml"}));
    const auto ran = data / "ran";
    // The class, not this file's function of the same name.
    queue->Actions().Add(std::make_shared<class RunProgram>(RunProgramSettings{L"/usr/bin/touch", ToWide(ran.string()), 10}));
    // The sound goes through ALSA, whose default device here writes what it plays to a file: the
    // machine has no sound card.
    const tvtest::TempDir sounds;
    ASSERT_EQ(::chmod(sounds.Path().c_str(), 0755), 0);
    const auto wave = sounds.Path() / "chime.wav";
    tvtest::WriteWave(wave, 8000, 1, 800);
    const auto played = data / "played.raw";
    const auto alsa = sounds.Path() / "asound.conf";
    std::ofstream(alsa) << "pcm.!default {\n type file\n slave.pcm { type null }\n file \"" << played.string()
                        << "\"\n format \"raw\"\n}\n";
    ASSERT_EQ(::chmod(alsa.c_str(), 0644), 0);
    const EnvironmentVariable alsaConfig("ALSA_CONFIG_PATH", alsa.string());
    queue->Actions().Add(std::make_shared<Sound>(Sound::Settings{ToWide(wave.string())}));
    config.GetQueues().Add(queue);
    SaveConfig(config);
    // The folder of the shared objects is gone, as after a reboot, and the service's user may not make
    // it in /run.
    fs::remove_all(Under("/run"));
    std::vector<std::string> command = {Under("/usr/sbin/tavrel-svc").string(), "start"};
    const tvtest::TempDir filter;
    if (GetParam().asTheUnit) {
        // RuntimeDirectory=tavrel with RuntimeDirectoryMode=2770.
        const auto run = Under("/run/tavrel");
        fs::create_directories(run);
        ASSERT_EQ(::chown(run.c_str(), user_->uid, user_->gid), 0);
        ASSERT_EQ(::chmod(run.c_str(), 02770), 0);
        const auto calls = AllowedCalls(Under("/usr/lib/systemd/system/tavrel.service"));
        ASSERT_TRUE(calls.contains("execve") && !calls.contains("mount") && calls.contains("fchown")) << calls.size();
        const auto callsFile = filter.Path() / "calls";
        std::ofstream out(callsFile);
        for (const auto& call : calls) out << call << "\n";
        out.close();
        std::string groups;
        for (const auto group : user_->groups) groups += (groups.empty() ? "" : ",") + std::to_string(group);
        // The sandbox runs setid_refused as the service's user with /root out of sight, where a build
        // folder may lie (CI's does): a copy in the filter's folder is reachable.
        const auto setidRefused = filter.Path() / "setid_refused";
        fs::copy_file(tvtest::TestProgram("setid_refused"), setidRefused);
        ASSERT_EQ(::chmod(filter.Path().c_str(), 0755), 0);
        command.insert(command.begin(), {tvtest::TestProgram("unit_sandbox").string(), std::to_string(user_->uid),
                                         std::to_string(user_->gid), groups, callsFile.string(),
                                         setidRefused.string()});
    }

    const Outcome start = RunProgram(command);
    ASSERT_EQ(start.exitCode, 0) << start.out << servicetest::ReadFile(servicetest::LogPath());
    const auto pid = servicetest::ServicePid();
    ASSERT_TRUE(pid.has_value()) << servicetest::ReadFile(servicetest::LogPath());
    struct stat run {};
    ASSERT_EQ(::stat(Under("/run/tavrel").c_str(), &run), 0);
    EXPECT_EQ(run.st_mode & 07777, 02770u);
    EXPECT_EQ(run.st_gid, user_->gid);
    auto status = ProcessStatus(*pid);
    const std::string uid = std::to_string(user_->uid), gid = std::to_string(user_->gid);
    EXPECT_EQ(status["Uid"], uid + "\t" + uid + "\t" + uid + "\t" + uid);
    EXPECT_EQ(status["Gid"], gid + "\t" + gid + "\t" + gid + "\t" + gid);
    std::istringstream groups(status["Groups"]);
    std::vector<std::uint32_t> listed{std::istream_iterator<std::uint32_t>(groups), {}};
    std::vector<std::uint32_t> wanted = user_->groups;
    std::sort(listed.begin(), listed.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(listed, wanted);
    for (const char* capabilities : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
        EXPECT_EQ(status[capabilities], "0000000000000000") << capabilities;
    EXPECT_EQ(status["NoNewPrivs"], "1");
    EXPECT_EQ(status["Umask"], "0007");
    if (GetParam().asTheUnit) {
        // The unit's three filters and RestrictSUIDSGID's, and its own view of /home and /dev.
        EXPECT_EQ(status["Seccomp"], "2");
        EXPECT_EQ(status["Seccomp_filters"], "4");
        const std::string mounts = servicetest::ReadFile("/proc/" + std::to_string(*pid) + "/mountinfo");
        for (const char* folder : {"/home", "/dev"})
            EXPECT_EQ(FileSystemAt(mounts, folder), "tmpfs") << folder << "\n" << mounts;
    }

    EventCheckMail checkMail;
    checkMail.Set();
    ASSERT_TRUE(servicetest::WaitForText(servicetest::LogPath(), "Finished", 60s)) << servicetest::ReadFile(servicetest::LogPath());
    const std::string log = servicetest::ReadFile(servicetest::LogPath());
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;

    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(data / "email")) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(servicetest::ReadFile(saved[0]).find(subject), std::string::npos);
    EXPECT_EQ(OwnerOf(saved[0]), user_->uid);
    EXPECT_EQ(OwnerOf(ran), user_->uid) << "the program did not run as the service's user";
    EXPECT_TRUE(tvtest::Eventually([&] { return fs::exists(played) && fs::file_size(played) >= 1600; }, 10s))
        << "the sound did not play";
    // A service that a member of the group starts later still writes the database; the log and the
    // trace, which may show what the servers said, are the group's to read only.
    EXPECT_EQ(Mode(data / "printed.tvdb"), 0660u);
    EXPECT_EQ(Mode(data / "log.txt"), 0640u);
    // The print scheduler took the job from the service's user.
    const fs::path output = tvtest::PeerSetting("TAVREL_CUPS_OUTPUT");
    EXPECT_TRUE(tvtest::Eventually([&] {
        for (const auto& entry : fs::directory_iterator(output)) {
            if (entry.path().extension() != ".info") continue;
            const std::string info = servicetest::ReadFile(entry.path());
            if (info.find("user=tavrel\n") != std::string::npos) return true;
        }
        return false;
    }, 30s));
    // The manager's users reach the service's shared objects.
    EXPECT_EQ(Mode(Under("/run/tavrel/global")), 02770u);
}

INSTANTIATE_TEST_SUITE_P(Starts, ServiceUserTest,
                         ::testing::Values(ServiceStart{"WithoutSystemdAfterAReboot", false},
                                           ServiceStart{"AsTheUnit", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
