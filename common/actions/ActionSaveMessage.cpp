/*
 * Binds the SaveMessage settings to the "savemessage" element and names the action, adding its
 * path template when detailed.
 */
#include "common/actions/ActionSaveMessage.h"

namespace {
constexpr ActionField<SaveMessage::Settings> kSaveMessageFields[] = {
    {L"path", &SaveMessage::Settings::path},
};
}  // namespace

const ActionTable<SaveMessage::Settings> SaveMessage::kTable{L"savemessage", kSaveMessageFields};

std::wstring SaveMessage::GetName(bool detailed) const {
    return detailed ? L"Save Message (" + settings_.path + L")" : L"Save Message";
}
