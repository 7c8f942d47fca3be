// scripts/install.sh into a private root: the installed programs find each other and their library,
// and the folders and keys that installation alone makes are there for the programs' own code.
#include "common/SerialNumber.h"
#include "platform/crypto/SecretBox.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(status.exitCode, 0) << status.out;
    EXPECT_NE(status.out.find("STOPPED"), std::string::npos) << status.out;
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
    EXPECT_EQ(notPdf.out, "Unable to analyse file\n");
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

}  // namespace
