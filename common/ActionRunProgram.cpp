/*
 * Runs an external program for a message. The parameters are a template evaluated against the
 * message's variables and split into arguments; the program is then started and waited for up to a
 * clamped timeout. kTable pairs the runprogram name with the field list.
 */
#include "common/ActionRunProgram.h"

#include "common/Exception.h"
#include "common/Log.h"
#include "common/Programs.h"
#include "service/BuildTemplateVariables.h"
#include "service/Template.h"

#include <algorithm>
#include <chrono>

namespace {
// Each entry ties an XML element name to a Settings member.
constexpr ActionField<RunProgram::Settings> kFields[] = {
    {L"program", &RunProgram::Settings::program},
    {L"parameters", &RunProgram::Settings::parameters},
    {L"timeout", &RunProgram::Settings::timeout},
};
}  // namespace

const ActionTable<RunProgram::Settings> RunProgram::kTable{L"runprogram", kFields};

std::wstring RunProgram::GetName(bool detailed) const {
    return detailed ? L"Run Program (" + settings_.program + L" " + settings_.parameters + L")" : L"Run Program";
}

std::chrono::milliseconds RunProgram::WaitTime(std::int32_t timeout) {
    // The editor's own range, counted in 64 bits: a stored value out of it cannot wait for ever or
    // overflow.
    const std::int64_t seconds = std::clamp<std::int64_t>(timeout, kMinTimeout, kMaxTimeout);
    return std::chrono::milliseconds(seconds * 1000);
}

void RunProgram::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    const Template parameters(settings_.parameters);
    // The template is compiled on each run, so an edited parameter text takes effect with the next
    // message.
    const auto arguments = SplitCommandLine(parameters.EvaluatePieces(BuildTemplateVariables(*message)));
    std::unique_ptr<StartedProgram> program;
    try {
        program = std::make_unique<StartedProgram>(settings_.program, arguments);
    } catch (const Exception& e) {
        // A start failure keeps its original code but is reported under 725 and actions.
        throw Exception(e.GetCode(), 725, L"actions");
    }
    // The exit code fails nothing; a program still running after the wait keeps running.
    if (!program->WaitFor(WaitTime(settings_.timeout))) return;
    // The signal is checked first, so a program ended by one is logged only for the signal, and a
    // zero exit code logs nothing.
    if (const int signal = program->GetTermSignal(); signal != 0) {
        Log::Instance().SendMsg(L"Program " + settings_.program + L" was ended by signal " + std::to_wstring(signal));
    } else if (const std::uint32_t code = program->GetExitCode(); code != 0) {
        Log::Instance().SendMsg(L"Program " + settings_.program + L" ended with exit code " + std::to_wstring(code));
    }
}
