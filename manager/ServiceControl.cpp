#include "manager/ServiceControl.h"

#include "base/Exception.h"
#include "manager/windows/DescribeFailure.h"
#include "platform/service/ServiceClient.h"

namespace svc = platform::service;

namespace {

constexpr wchar_t kSource[] = L"servicecontrol";

void SendControl(std::uint32_t control, const wchar_t* what) {
    // The status the service answers with is not needed: the new state comes through the status thread.
    const auto status = svc::ControlService(control);
    if (!status) throw Exception(DescribeFailure(what, status.GetError()), 87, kSource);
}

}  // namespace

svc::Status ServiceControl::Query() const {
    const auto status = svc::QueryServiceStatus();
    if (!status) throw Exception(DescribeFailure(L"The state of the Tavrel service cannot be read", status.GetError()), 74, kSource);
    return *status;
}

void ServiceControl::Start() const {
    const auto started = svc::StartService();
    if (!started) throw Exception(DescribeFailure(L"The Tavrel service cannot be started", started.GetError()), 32, kSource);
}

void ServiceControl::Pause() const { SendControl(svc::kControlPause, L"The Tavrel service cannot be paused"); }

void ServiceControl::Continue() const { SendControl(svc::kControlContinue, L"The Tavrel service cannot be resumed"); }

std::uint32_t ServiceControl::ReadState() noexcept {
    const auto status = svc::QueryServiceStatus();
    if (!status) return 0;
    // "Stopped" is what a service that is not running reports; one that is not installed has no
    // state at all.
    if (status->currentState == svc::kStopped && !svc::IsInstalled()) return 0;
    return status->currentState;
}
