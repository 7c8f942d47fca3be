#pragma once
#include "common/actions/IAction.h"
#include "common/KeptElements.h"

// Always fails when run; it exists to exercise the handling of failing actions.
class ThrowException : public IAction {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 102; }
    std::wstring GetDescription() const override { return L"For debugging purposes only"; }
    bool IsEditable() const override { return false; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    std::shared_ptr<IAction> Clone() const override;

private:
    // Fields of which this version knows nothing: it has none of its own.
    KeptElements kept_;
};
