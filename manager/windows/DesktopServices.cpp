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
    const auto path = PathFromWide(file);
    const auto played = platform::sound::ProcessPlayer().Play(path);
    if (played) return;
    platform::Error reason = played.GetError();
    // The sound library's reasons begin with the file, which the description names already.
    if (const std::string prefix = path.string() + ": "; reason.text.starts_with(prefix)) reason.text.erase(0, prefix.size());
    throw Exception(DescribeFailure(L"The sound " + file + L" cannot be played", reason), 569, L"actions");
}

DesktopServices& Desktop() {
    auto& services = Installed();
    if (!services) services = std::make_shared<QtDesktopServices>();
    return *services;
}

void SetDesktop(std::shared_ptr<DesktopServices> services) { Installed() = std::move(services); }
