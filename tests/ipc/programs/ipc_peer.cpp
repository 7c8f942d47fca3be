// Another process for the event and mutex tests. Prints one line per step on standard output.
//   event-set NAME manual|auto
//   event-wait NAME manual|auto TIMEOUT_MS        prints "waiting", then "signalled" or "timeout"
//   event-wait-any TIMEOUT_MS NAME:mode...        prints "waiting", then "position N" or "timeout"
//   mutex NAME                                    prints "created" or "existed", holds it until
//                                                 standard input ends
//   event-hold-lock NAME                          holds the lock of the event's shared state, as
//                                                 any process of the group could; prints "held"
//                                                 and keeps it until killed
#include "common/Event.h"
#include "base/Exception.h"
#include "common/Mutex.h"
#include "base/Strings.h"
#include "platform/fs/UniqueFd.h"
#include "platform/ipc/IpcRoot.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::uint32_t Timeout(const char* text) {
    return std::string(text) == "infinite" ? kInfinite : static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "event-set" && argc == 4) {
            Event event(ToWide(argv[2]).c_str(), std::string(argv[3]) == "manual");
            event.Set();
            Say("set");
            return 0;
        }
        if (command == "event-wait" && argc == 5) {
            Event event(ToWide(argv[2]).c_str(), std::string(argv[3]) == "manual");
            Say("waiting");
            const std::uint32_t result = event.Wait(Timeout(argv[4]));
            Say(result == kWaitObject0 ? "signalled" : result == kWaitTimeout ? "timeout" : "failed");
            return 0;
        }
        if (command == "event-wait-any" && argc >= 4) {
            std::vector<std::unique_ptr<Event>> events;
            std::vector<EventHandle> handles;
            for (int i = 3; i < argc; ++i) {
                const std::string spec = argv[i];
                const auto colon = spec.rfind(':');
                events.push_back(std::make_unique<Event>(ToWide(spec.substr(0, colon)).c_str(), spec.substr(colon + 1) == "manual"));
                handles.push_back(events.back()->GetHandle());
            }
            Say("waiting");
            const std::uint32_t result = WaitForEvents(handles, Timeout(argv[2]));
            Say(result == kWaitTimeout ? "timeout" : result == kWaitFailed ? "failed" : "position " + std::to_string(result));
            return 0;
        }
        if (command == "event-hold-lock" && argc == 3) {
            Event event(ToWide(argv[2]).c_str(), true);
            const auto location = platform::ipc::LocateObject("event", ToWide(argv[2]));
            platform::fs::UniqueFd fd(::open((location.folder / location.fileName).c_str(), O_RDWR | O_CLOEXEC));
            void* state = fd ? ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0) : MAP_FAILED;
            // The shared state starts with six 32-bit fields and a 64-bit one, then its lock
            // (platform/ipc/EventObject.cpp).
            if (state == MAP_FAILED || pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(state) + 32)) != 0) {
                Say("failed");
                return 1;
            }
            Say("held");
            for (;;) ::pause();
        }
        if (command == "mutex" && argc == 3) {
            Mutex mutex(ToWide(argv[2]));
            Say(mutex.Create() ? "created" : "existed");
            char byte;
            while (::read(0, &byte, 1) > 0) {
            }
            return 0;
        }
        Say("usage");
        return 2;
    } catch (const Exception& e) {
        Say("exception " + ToNarrow(e.GetMessage()));
        return 3;
    }
}
