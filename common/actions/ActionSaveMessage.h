#pragma once
#include "common/actions/ActionKind.h"

#include <string>

// What a SaveMessage action stores, each field in the element of its name.
struct SaveMessageSettings {
    std::wstring path = L"/var/lib/Tavrel/email/? Serial ?.eml";  // the file to write, a template text
};

// Saves the whole message to a new file whose path is a template text. Values from the message
// cannot name a folder or leave the template's own folder, and no file is ever overwritten.
class SaveMessage : public ActionKind<SaveMessage, SaveMessageSettings> {
public:
    static const ActionTable<Settings> kTable;

    using ActionKind::ActionKind;

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 141; }
    std::wstring GetDescription() const override { return L"Save the message to a .eml file"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);
};
