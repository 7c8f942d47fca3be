#include "manager/windows/DesktopServices.h"

#include "manager/windows/QtDesktopServices.h"

#include <utility>

namespace {
// Set and read on the window thread only.
std::shared_ptr<DesktopServices>& Installed() {
    static std::shared_ptr<DesktopServices> services;
    return services;
}
}  // namespace

DesktopServices& Desktop() {
    auto& services = Installed();
    if (!services) services = std::make_shared<QtDesktopServices>();
    return *services;
}

void SetDesktop(std::shared_ptr<DesktopServices> services) { Installed() = std::move(services); }
