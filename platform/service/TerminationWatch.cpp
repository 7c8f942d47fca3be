/*
 * Runs a thread that polls two wake-ups: end_, which the destructor signals, and the SIGTERM one.
 * Each SIGTERM wake-up is cleared and then onTerminate_ runs on that thread; the destructor
 * signals end_ and joins.
 */
#include "platform/service/TerminationWatch.h"

#include <poll.h>

namespace platform::service {

// thread_ is declared last, so the watch thread starts only after onTerminate_, termination_ and
// end_ exist.
TerminationWatch::TerminationWatch(std::function<void()> onTerminate)
    : onTerminate_(std::move(onTerminate)), thread_([this] { Watch(); }) {}

TerminationWatch::~TerminationWatch() {
    end_.Signal();
    thread_.join();
}

void TerminationWatch::Watch() {
    for (;;) {
        pollfd entries[2] = {{end_.Descriptor(), POLLIN, 0}, {termination_.Wake().Descriptor(), POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) continue;
        if (entries[0].revents) return;
        if (entries[1].revents) {
            termination_.Wake().Clear();
            try {
                onTerminate_();
            } catch (...) {
                // The handler reports its own failures; the watch goes on.
            }
        }
    }
}

}  // namespace platform::service
