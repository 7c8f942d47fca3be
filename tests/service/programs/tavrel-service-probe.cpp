// The service program with work of its own, for the tests of the run loop:
//   tavrel-service-probe TICK_MS HOLD MODE
// runs the service start exactly as tavrel-service does (foreground from a console, a service under
// the launcher) with a tick of TICK_MS. HOLD 1: the start-up logs "probe: start-up held" and waits
// until the test sets the event Global\com.tavrel.test-release-start-up. MODE 1: check-now
// requests fault: a null pointer write, an integer division by zero, an exception that is no
// Exception, and then normal checks. MODE 2: the configuration cannot be loaded at start. MODE 3:
// the configuration is saved again while its first reload runs.
#include "common/Event.h"
#include "base/Exception.h"
#include "common/Log.h"
#include "service/ServiceProgram.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero() {
    volatile int zero = 0;
    volatile int value = 7;
    return value / zero;
}

class ProbeWork : public ServiceWork {
public:
    ProbeWork(bool hold, int mode)
        : hold_(hold), faults_(mode == 1), brokenConfig_(mode == 2), saveDuringLoad_(mode == 3) {}

    void EnsureCanAct() override {}
    void ImportLegacyPrintedList() override {
        if (!hold_) return;
        Event release(L"Global\\com.tavrel.test-release-start-up", true);
        Log::Instance().SendMsg(L"probe: start-up held");
        if (release.Wait(60'000) != kWaitObject0) throw Exception(L"probe: start-up never released");
    }
    void RemoveLeftoverFiles() override {}
    void LoadConfig() override {
        if (brokenConfig_) throw Exception(L"probe: configuration unreadable");
        // The first load is the start's; the second is the first reload.
        if (saveDuringLoad_ && ++loads_ == 2) EventLoadConfig().Set();
        Log::Instance().SendMsg(L"probe: configuration loaded");
    }
    void LogNextChecks() override {}
    void DeleteDeferredFiles() override { Log::Instance().SendMsg(L"probe: deferred files deleted"); }
    void Tick(bool) override { Log::Instance().SendMsg(L"probe: tick"); }
    std::vector<std::wstring> CheckNow(bool) override {
        ++checks_;
        if (faults_ && checks_ == 1) WriteThroughNull();
        if (faults_ && checks_ == 2) Log::Instance().SendMsg(L"probe: " + std::to_wstring(DivideByZero()));
        if (faults_ && checks_ == 3) throw std::runtime_error("not an Exception");
        Log::Instance().SendMsg(L"probe: check now");
        return {};
    }
    void HoldChecks(std::chrono::seconds) override {}
    void DeletePrintedDatabase() override {}
    void CompactDatabase() override {}
    void PrintHtml(const std::wstring&, const std::wstring&) override {}
    void PrintSavedMessage(const std::vector<char>&, const std::wstring&) override {}

private:
    bool hold_;
    bool faults_;
    bool brokenConfig_;
    bool saveDuringLoad_;
    int checks_ = 0;
    int loads_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 64;
    const std::chrono::milliseconds tick(std::stol(argv[1]));
    const bool hold = std::string(argv[2]) == "1";
    const int mode = std::stoi(argv[3]);
    ServiceOptions options;
    options.tick = tick;
    options.makeWork = [=] { return std::make_unique<ProbeWork>(hold, mode); };
    ServiceProgram program(options);
    wchar_t name[] = L"tavrel-service-probe";
    wchar_t* arguments[] = {name, nullptr};
    return program.Main(1, arguments);
}
