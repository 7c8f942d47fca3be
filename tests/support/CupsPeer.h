#pragma once
#include "support/TestEnvironment.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tvtest {

// A cupsd of one test's own (scripts/peers/cups.sh, with the same capture queues), which the test
// may stop and start again without touching the standing one that other tests share. While the
// object lives, CUPS_SERVER names it, for the programs that the test starts.
class CupsPeer {
public:
    CupsPeer();  // started
    ~CupsPeer();
    CupsPeer(const CupsPeer&) = delete;
    CupsPeer& operator=(const CupsPeer&) = delete;

    void Start();
    void Stop();
    // Ends cupsd with SIGKILL, as a crash would: jobs it took stay in its spool for the next start.
    void Kill();
    // Where the queues' jobs land: <queue>-<job id>.data and .info.
    std::filesystem::path Output() const { return folder_ / "output"; }

private:
    std::string Script(const char* command) const;

    TempDir dir_;
    std::filesystem::path folder_;
    std::optional<std::string> previousServer_;
};

}  // namespace tvtest
