#pragma once
#include "common/actions/IAction.h"
#include "common/KeptElements.h"

// Marks the message for deletion on the server. A new one asks the user once before it is added.
class DeleteMessage : public IAction {
public:
    DeleteMessage() = default;

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 120; }
    std::wstring GetDescription() const override { return L"Delete the message from the server"; }
    bool IsEditable() const override { return false; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    // Asks for confirmation (the registered editor) while the action is new; once confirmed, or
    // once read from a configuration, it returns false without asking.
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    bool AsksOnAdd() const { return askOnAdd_; }

private:
    bool askOnAdd_ = true;
    KeptElements kept_;
};
