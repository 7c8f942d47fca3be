/*
 * Declares the move action, whose one setting is the folder name handed to the protocol's
 * MoveMessage when it runs. The settings travel through XML, Create and Clone copy them, and
 * editors reach them through Fields.
 */
#pragma once
#include "common/IAction.h"

#include <cstdint>
#include <string>
#include <utility>

// Moves the message to another folder of its IMAP account.
class MoveIMAPMessage : public IAction {
public:
    struct Settings {
        // Held as text with no check here; Run passes it unchanged to MoveMessage and into its log
        // line.
        std::wstring mailbox = L"INBOX";  // the target folder
    };

    MoveIMAPMessage() = default;
    explicit MoveIMAPMessage(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 151; }
    std::wstring GetDescription() const override { return L"Move message to a different folder"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
