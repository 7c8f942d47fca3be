/*
 * Declares the forward action, whose settings are four template texts that are filled from XML,
 * stored back by Write and reached by the editors through Fields. Create and Clone both build a
 * new action from a copy of these settings.
 */
#pragma once
#include "common/IAction.h"

#include <cstdint>
#include <string>
#include <utility>

// Sends a message built from template texts through the configured SMTP server.
class ForwardMessage : public IAction {
public:
    struct Settings {
        // The defaults swap the incoming message's from and to, so a new action goes back to the
        // sender.
        std::wstring to = L"? from ?";  // template texts, all four
        std::wstring from = L"? to ?";
        std::wstring body = L"Thank you for your message.\r\n\r\n? body | quote ?";
        std::wstring subject = L"? subject | re ?";
    };

    ForwardMessage() = default;
    explicit ForwardMessage(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 152; }
    std::wstring GetDescription() const override { return L"Forward or reply to the incoming message"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    // The non-const overload lets an editor change the settings in place; the next Write and
    // GetName show the change.
    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
