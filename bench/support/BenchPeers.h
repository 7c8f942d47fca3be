#pragma once
// What the benchmarks that run under scripts/with-peers.sh share: the peers' settings, a private
// platform root, and mailboxes of small messages written straight into the Dovecot peer's maildirs.
// Header-only: every source in bench/ is a program of its own.
#include "platform/paths/Root.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace fs = std::filesystem;

// A setting of scripts/with-peers.sh; ends the program with a hint when it is missing.
inline std::string PeerSetting(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        std::cerr << "bench: " << name << " is not set; run it under scripts/with-peers.sh\n";
        std::exit(2);
    }
    return value;
}

inline void Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

// A private platform root with the data folder and the serial counter's key, as installation
// leaves them; removed at exit. `name` marks its folder in the temporary folder.
class BenchRoot {
public:
    explicit BenchRoot(const std::string& name) {
        std::string pattern = (fs::temp_directory_path() / ("tavrel-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::setenv("TAVREL_ROOT", path_.c_str(), 1);
        fs::create_directories(path_ / "var/lib/Tavrel");
        fs::create_directories(platform::paths::UnderRoot("/var/lib/tavrel-registry") / "Software/Kestrane/Tavrel 2");
    }
    ~BenchRoot() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

inline std::string SmallMessage(int n) {
    const std::string tag = std::to_string(n);
    return "From: Sender " + tag + " <sender" + tag + "@example.org>\n"
           "To: Printer <printer@example.org>\n"
           "Subject: Order " + tag + "\n"
           "Date: Mon, 14 Dec 2026 10:00:00 +0000\n"
           "Message-ID: <order-" + tag + "@example.org>\n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=us-ascii\n"
           "\n"
           "Order " + tag + ": two boxes of paper, one toner cartridge.\n"
           "Please print this note for the warehouse.\n";
}

struct Login {
    std::string user;
    std::string password;
};

// The name Dovecot's own delivery (LDA, LMTP, doveadm save) gives a message file in new/: its
// physical size and its size with CRLF line ends (the RFC822.SIZE and LIST size) follow S= and W=,
// so a server never has to read the file to answer for its size.
inline std::string DeliveredName(long time, int n, const std::string& text) {
    std::size_t bareLineEnds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) bareLineEnds += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    char name[160];
    std::snprintf(name, sizeof name, "%ld.M%06dP%d.tavrel-bench,S=%zu,W=%zu", time, n, static_cast<int>(::getpid()),
                  text.size(), text.size() + bareLineEnds);
    return name;
}

// Writes `count` messages as files into the login's maildir new/ in one go (Dovecot takes them in
// on the next session) under the names its delivery gives them, owned by the mail user like its
// own files. The texts have LF line ends, as Dovecot stores them.
inline void FillMailbox(const std::string& user, int count, std::string (*message)(int) = SmallMessage) {
    const fs::path home = fs::path(PeerSetting("TAVREL_DOVECOT_DIR")) / "mail" / user;
    const fs::path maildir = home / "Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir / sub);
    const long now = static_cast<long>(std::time(nullptr));
    for (int n = 1; n <= count; ++n) {
        // Names sort in arrival order, so the message numbers follow n.
        const std::string text = message(n);
        std::ofstream(maildir / "new" / DeliveredName(now, n, text), std::ios::binary) << text;
    }
    const passwd* mailUser = ::getpwnam("dovecot");
    const group* mailGroup = ::getgrnam("dovecot");
    if (!mailUser || !mailGroup) throw std::runtime_error("no dovecot user or group");
    const auto own = [&](const fs::path& path) {
        if (::lchown(path.c_str(), mailUser->pw_uid, mailGroup->gr_gid) != 0) {
            throw std::runtime_error("chown " + path.string());
        }
    };
    own(home);
    for (const auto& entry : fs::recursive_directory_iterator(home)) own(entry.path());
}

// A new login on the peer whose maildir gets `count` messages (FillMailbox).
inline Login NewMailbox(const std::string& user, int count, std::string (*message)(int) = SmallMessage) {
    const std::string dir = PeerSetting("TAVREL_DOVECOT_DIR");
    const Login login{user, "bench-" + std::to_string(::getpid())};
    Shell(PeerSetting("TAVREL_DOVECOT_SCRIPT") + " adduser " + dir + " " + login.user + " " + login.password);
    FillMailbox(user, count, message);
    return login;
}

}  // namespace bench
