#include "common/actions/ActionRunProgram.h"

#include "base/Exception.h"
#include "common/Log.h"
#include "common/Programs.h"
#include "service/template/BuildTemplateVariables.h"
#include "service/template/Template.h"

#include <cerrno>
#include <chrono>

namespace {

// The kind of a failed start of the program: only a system out of processes, memory or
// descriptors is the environment's. A program that is missing or may not be run is a setting to
// mend; keeping the message for it would end the account's check at that message every minute
// until then.
platform::FailureKind StartFailureKind(std::uint32_t code) {
    return code == EAGAIN || code == ENOMEM || code == ENFILE || code == EMFILE ? platform::FailureKind::Environment
                                                                                : platform::FailureKind::Work;
}

}  // namespace

void RunProgram::Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    const Template parameters(settings_.parameters);
    const auto arguments = SplitCommandLine(parameters.EvaluatePieces(BuildTemplateVariables(*message)));
    std::unique_ptr<StartedProgram> program;
    try {
        program = std::make_unique<StartedProgram>(settings_.program, arguments);
    } catch (const Exception& e) {
        throw Exception(e.GetCode(), 725, L"actions").SetKind(StartFailureKind(e.GetCode()));
    }
    // The exit code fails nothing; a program still running after the wait keeps running.
    if (!program->WaitFor(WaitTime(settings_.timeout))) return;
    if (const int signal = program->GetTermSignal(); signal != 0) {
        Log::Instance().SendMsg(L"Program " + settings_.program + L" was ended by signal " + std::to_wstring(signal));
    } else if (const std::uint32_t code = program->GetExitCode(); code != 0) {
        Log::Instance().SendMsg(L"Program " + settings_.program + L" ended with exit code " + std::to_wstring(code));
    }
}
