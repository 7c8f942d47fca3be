#include "common/actions/ActionRunProgram.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr ActionField<RunProgram::Settings> kRunProgramFields[] = {
    {L"program", &RunProgram::Settings::program},
    {L"parameters", &RunProgram::Settings::parameters},
    {L"timeout", &RunProgram::Settings::timeout},
};
}  // namespace

const ActionTable<RunProgram::Settings> RunProgram::kTable{L"runprogram", kRunProgramFields};

std::wstring RunProgram::GetName(bool detailed) const {
    return detailed ? L"Run Program (" + settings_.program + L" " + settings_.parameters + L")" : L"Run Program";
}

std::chrono::milliseconds RunProgram::WaitTime(std::int32_t timeout) {
    // The editor's own range, counted in 64 bits: a stored value out of it cannot wait for ever or
    // overflow.
    const std::int64_t seconds = std::clamp<std::int64_t>(timeout, kMinTimeout, kMaxTimeout);
    return std::chrono::milliseconds(seconds * 1000);
}
