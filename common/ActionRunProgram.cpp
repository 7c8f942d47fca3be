#include "common/ActionRunProgram.h"

#include "common/ActionRunNotBuilt.h"

namespace {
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

void RunProgram::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
