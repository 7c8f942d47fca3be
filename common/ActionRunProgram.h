#pragma once
#include "common/IAction.h"

#include <cstdint>
#include <string>
#include <utility>

// Starts a program and waits for it a while.
class RunProgram : public IAction {
public:
    struct Settings {
        std::wstring program;  // the program or document to open
        std::wstring parameters;  // a template text
        std::int32_t timeout = 60;  // seconds to wait for the program
    };

    RunProgram() = default;
    explicit RunProgram(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 145; }
    std::wstring GetDescription() const override { return L"Run an external program"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
