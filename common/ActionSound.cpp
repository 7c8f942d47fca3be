#include "common/ActionSound.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "platform/sound/SoundPlayer.h"

namespace {
constexpr ActionField<Sound::Settings> kFields[] = {
    {L"path", &Sound::Settings::path},
};
}  // namespace

const ActionTable<Sound::Settings> Sound::kTable{L"playsound", kFields};

std::wstring Sound::GetName(bool detailed) const {
    if (!detailed) return L"Play Sound";
    // Paths written on either system: the file name follows the last separator of either kind.
    const auto separator = settings_.path.find_last_of(L"\\/");
    const std::wstring file = separator == std::wstring::npos ? settings_.path : settings_.path.substr(separator + 1);
    return L"Play Sound (" + file + L")";
}

void Sound::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) {
    // The sound plays on while the next action runs; a later sound cuts this one off.
    const auto played = platform::sound::ProcessPlayer().Play(PathFromWide(settings_.path));
    if (!played) throw Exception(played.GetError().code, 879, L"actions");
}
