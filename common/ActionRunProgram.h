#pragma once
#include "common/ActionKind.h"

#include <cstdint>
#include <string>

// What a RunProgram action stores, each field in the element of its name.
struct RunProgramSettings {
    std::wstring program;  // the program or document to open
    std::wstring parameters;  // a template text
    std::int32_t timeout = 60;  // seconds to wait for the program
};

// Starts a program and waits for it a while.
class RunProgram : public ActionKind<RunProgram, RunProgramSettings> {
public:
    static const ActionTable<Settings> kTable;

    using ActionKind::ActionKind;

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 145; }
    std::wstring GetDescription() const override { return L"Run an external program"; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
};
