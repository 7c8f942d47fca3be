#include "support/CupsPeer.h"

#include "support/DovecotPeer.h"

#include <cstdlib>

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

}  // namespace tvtest
