/*
 * Asks the platform service to stop and ignores the reply, then polls its pid every 50 ms for up
 * to 20 seconds; a pid still present after that is sent SIGKILL.
 */
#include "support/ServiceScope.h"

#include "platform/service/ServiceClient.h"
#include "support/ServiceTestSupport.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace managertest {

void StopService() {
    using namespace std::chrono_literals;
    namespace svc = platform::service;
    [[maybe_unused]] const auto stopped = svc::ControlService(svc::kControlStop);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (servicetest::ServicePid() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    if (auto pid = servicetest::ServicePid()) ::kill(*pid, SIGKILL);
}

}  // namespace managertest
