#pragma once
#include <chrono>
#include <thread>

namespace tvtest {

// Waits for a condition that another thread or process brings about: true as soon as it holds,
// false when it still does not after `limit`.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace tvtest
