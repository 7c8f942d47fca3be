/*
 * Splits command text into arguments and runs programs with them. StartedProgram converts the
 * program path, arguments and error file to UTF-8 and starts a child process. ExecuteAndWait waits
 * for the child and turns a timeout or a nonzero exit code into an Exception.
 */
#include "common/Programs.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/process/ChildProcess.h"

std::vector<std::wstring> SplitCommandLine(const TextPieces& pieces) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool inArgument = false;
    bool quoted = false;
    for (const TextPiece& piece : pieces) {
        // Text that is not literal joins the current argument as it is. It is never split or
        // unquoted, even if it holds spaces or quotes.
        if (!piece.literal) {
            current += piece.text;
            inArgument = true;
            continue;
        }
        const std::wstring_view text = piece.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (c == L'"') {
                // Inside quotes, a doubled quote stands for one quote. Example: "say ""hi""" gives
                // say "hi". The last quote of the three closes the quoting.
                if (quoted && i + 1 < text.size() && text[i + 1] == L'"') {
                    current += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                // Setting inArgument on a quote makes "" yield an empty argument instead of
                // nothing.
                inArgument = true;
            } else if (!quoted && (c == L' ' || c == L'\t')) {
                if (inArgument) arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            } else {
                current += c;
                inArgument = true;
            }
        }
    }
    // The quoting state carries across pieces. An unclosed quote simply runs to the end.
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view parameters) {
    return SplitCommandLine(TextPieces{{std::wstring(parameters), true}});
}

StartedProgram::StartedProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                               const std::wstring& errorFile) {
    std::vector<std::string> narrow;
    narrow.reserve(arguments.size());
    for (const auto& argument : arguments) narrow.push_back(ToNarrow(argument, CP_UTF8));
    child_ = std::make_unique<platform::process::ChildProcess>(ToNarrow(program, CP_UTF8), narrow,
                                                               ToNarrow(errorFile, CP_UTF8));
}

StartedProgram::~StartedProgram() = default;

bool StartedProgram::WaitFor(std::chrono::milliseconds timeout) { return child_->Wait(timeout); }

// A child's exit status is reported as unsigned 32 bits.
std::uint32_t StartedProgram::GetExitCode() const { return static_cast<std::uint32_t>(child_->GetExitCode()); }

int StartedProgram::GetTermSignal() const { return child_->GetTermSignal(); }

void ExecuteAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    std::chrono::milliseconds timeout) {
    StartedProgram started(program, arguments);
    // A timeout is reported by message; a nonzero exit code becomes the Exception's code.
    if (!started.WaitFor(timeout)) throw Exception(L"Error, timeout calling " + program);
    if (const auto code = started.GetExitCode(); code != 0) throw Exception(code, TV_HERE);
}

void ExecuteAndWait(const std::wstring& program, std::wstring_view parameters, std::chrono::milliseconds timeout) {
    ExecuteAndWait(program, SplitCommandLine(parameters), timeout);
}
