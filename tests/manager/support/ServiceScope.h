#pragma once

namespace managertest {

// Stops the service of the current platform root, if one runs: asked first, killed when it has
// not gone within 20 seconds.
void StopService();

// A test's service, whoever starts it, stopped when the object goes.
struct ServiceScope {
    ServiceScope() = default;
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;
    ~ServiceScope() { StopService(); }
};

}  // namespace managertest
