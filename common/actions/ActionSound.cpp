#include "common/actions/ActionSound.h"

namespace {
constexpr ActionField<Sound::Settings> kSoundFields[] = {
    {L"path", &Sound::Settings::path},
};
}  // namespace

const ActionTable<Sound::Settings> Sound::kTable{L"playsound", kSoundFields};

std::wstring Sound::GetName(bool detailed) const {
    if (!detailed) return L"Play Sound";
    // Paths written on either system: the file name follows the last separator of either kind.
    const auto separator = settings_.path.find_last_of(L"\\/");
    const std::wstring file = separator == std::wstring::npos ? settings_.path : settings_.path.substr(separator + 1);
    return L"Play Sound (" + file + L")";
}
