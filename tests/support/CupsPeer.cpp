#include "support/CupsPeer.h"

#include "support/DovecotPeer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tvtest {

CupsPeer::CupsPeer() : folder_(dir_.Path() / "cups") {
    // The filters run as the user lp, who must reach the spool below this folder.
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms(0755));
    if (const char* server = std::getenv("CUPS_SERVER")) previousServer_ = server;
    setenv("CUPS_SERVER", (folder_ / "cups.sock").c_str(), 1);
    Start();
}

CupsPeer::~CupsPeer() {
    Stop();
    if (previousServer_) setenv("CUPS_SERVER", previousServer_->c_str(), 1);
    else unsetenv("CUPS_SERVER");
}

std::string CupsPeer::Script(const char* command) const {
    return SourcePath("scripts/peers/cups.sh").string() + " " + command + " " + folder_.string();
}

void CupsPeer::Start() { mailtest::Run(Script("start")); }

void CupsPeer::Stop() { mailtest::Run(Script("stop")); }

void CupsPeer::Kill() {
    std::ifstream file(folder_ / "cupsd.pid");
    pid_t pid = 0;
    if (!(file >> pid) || pid <= 0) return;
    ::kill(pid, SIGKILL);
    // Reaped by the namespace's first process; gone once kill finds nothing to signal.
    for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace tvtest
