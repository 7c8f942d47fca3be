#pragma once
#include "common/Event.h"
#include "common/PipeClient.h"
#include "manager/windows/Thread.h"
#include "manager/windows/WindowPost.h"

#include <atomic>
#include <functional>
#include <string>

class ListCtrl;

// The log view's reader: connects to the service's status pipe, hands each message to the list as
// a line and, while the service cannot be reached, tries again about every second, marking each
// failed attempt with a dot.
class PipeControlMessenger : public Thread {
public:
    PipeControlMessenger();
    ~PipeControlMessenger() override;

    // Window thread: starts reading into `owner`, whose window must exist. `connected` runs on the
    // window thread whenever the reader connects to the service or loses it.
    void Start(ListCtrl& owner, std::function<void(bool connected)> connected = {});
    // Any thread: the body ends soon after, also from a blocked read.
    void Stop();

    std::uint32_t Run() override;

private:
    void ReadLoop();
    // About a second between attempts; ends early when stopped.
    void WaitBeforeRetry();
    void AddLine(const std::wstring& text) const;
    void Report(bool connected) const;
    void PostToOwner(std::function<void(ListCtrl&)> call) const;

    WindowPost owner_;
    std::function<void(bool)> connected_;
    PipeClient pipe_;
    Event stopEvent_{false};
    std::atomic<bool> stop_{false};
};
