#pragma once
#include "common/actions/ActionKind.h"

#include <chrono>
#include <cstdint>
#include <string>

// What a RunProgram action stores, each field in the element of its name.
struct RunProgramSettings {
    std::wstring program;  // the program or document to open
    std::wstring parameters;  // a template text
    std::int32_t timeout = 60;  // seconds to wait for the program
};

// Starts a program (a path, or a name looked up in PATH; no shell) with the evaluated parameters
// and waits for it a while.
class RunProgram : public ActionKind<RunProgram, RunProgramSettings> {
public:
    static const ActionTable<Settings> kTable;

    // The range of the time-out in seconds, as the editor allows it.
    static constexpr std::int32_t kMinTimeout = 1;
    static constexpr std::int32_t kMaxTimeout = 86400;

    using ActionKind::ActionKind;

    // How long Run waits for a stored time-out: clamped to the range.
    static std::chrono::milliseconds WaitTime(std::int32_t timeout);

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 145; }
    std::wstring GetDescription() const override { return L"Run an external program"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);
};
