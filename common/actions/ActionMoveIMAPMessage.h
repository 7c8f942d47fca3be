#pragma once
#include "common/actions/ActionKind.h"

#include <string>

// What a MoveIMAPMessage action stores, each field in the element of its name.
struct MoveIMAPMessageSettings {
    std::wstring mailbox = L"INBOX";  // the target folder
};

// Moves the message to another folder of its IMAP account.
class MoveIMAPMessage : public ActionKind<MoveIMAPMessage, MoveIMAPMessageSettings> {
public:
    static const ActionTable<Settings> kTable;

    using ActionKind::ActionKind;

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 151; }
    std::wstring GetDescription() const override { return L"Move message to a different folder"; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
};
