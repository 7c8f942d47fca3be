/*
 * Describes how a SaveMessage action is stored and named: a table naming the savemessage kind and
 * its one path field, a name built from that path, and a Run that only hands the action to
 * ThrowRunNotBuilt.
 */
#include "common/ActionSaveMessage.h"

#include "common/ActionRunNotBuilt.h"

namespace {
constexpr ActionField<SaveMessage::Settings> kFields[] = {
    {L"path", &SaveMessage::Settings::path},
};
}  // namespace

const ActionTable<SaveMessage::Settings> SaveMessage::kTable{L"savemessage", kFields};

std::wstring SaveMessage::GetName(bool detailed) const {
    return detailed ? L"Save Message (" + settings_.path + L")" : L"Save Message";
}

void SaveMessage::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
