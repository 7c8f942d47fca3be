/*
 * Holds the one DesktopServices object the program uses in a function-local static: Desktop()
 * makes the Qt-based one on first use, SetDesktop swaps it, and the base PlaySound plays through
 * the process's sound player and turns a failure into an Exception.
 */
#include "manager/windows/DesktopServices.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "manager/windows/DescribeFailure.h"
#include "manager/windows/QtDesktopServices.h"
#include "platform/sound/SoundPlayer.h"

#include <utility>

namespace {
// Set and read on the window thread only.
std::shared_ptr<DesktopServices>& Installed() {
    static std::shared_ptr<DesktopServices> services;
    return services;
}
}  // namespace

void DesktopServices::PlaySound(const std::wstring& file) {
    const auto played = platform::sound::ProcessPlayer().Play(PathFromWide(file));
    if (played) return;
    throw Exception(DescribeFailure(L"The sound " + file + L" cannot be played", played.GetError()), 569, L"actions");
}

DesktopServices& Desktop() {
    auto& services = Installed();
    // This is also null after SetDesktop(nullptr), so the desktop's own services come back on the
    // next call.
    if (!services) services = std::make_shared<QtDesktopServices>();
    return *services;
}

void SetDesktop(std::shared_ptr<DesktopServices> services) { Installed() = std::move(services); }
