#pragma once
#include "common/actions/ActionKind.h"

#include <string>

// What a ForwardMessage action stores, each field in the element of its name.
struct ForwardMessageSettings {
    std::wstring to = L"? from ?";  // template texts, all four
    std::wstring from = L"? to ?";
    std::wstring body = L"Thank you for your message.\r\n\r\n? body | quote ?";
    std::wstring subject = L"? subject | re ?";
};

// Sends a message built from template texts through the configured SMTP server.
class ForwardMessage : public ActionKind<ForwardMessage, ForwardMessageSettings> {
public:
    static const ActionTable<Settings> kTable;

    using ActionKind::ActionKind;

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 152; }
    std::wstring GetDescription() const override { return L"Forward or reply to the incoming message"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);
};
