#include "common/actions/ActionPrintAttachments.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "common/Log.h"
#include "common/Programs.h"
#include "base/Strings.h"
#include "common/TempFile.h"
#include "platform/fs/FileAccess.h"
#include "platform/print/Printers.h"
#include "service/mail/Message.h"
#include "service/print/RawPrint.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

namespace {

constexpr std::chrono::milliseconds kDocspoolWait{32000};

// The helper programs are taken from beside the service program only, never from PATH.
std::wstring HelperProgram(const wchar_t* name) { return GetInstallFolder() + name; }

// A helper program that cannot be started is named in the failure, which keeps the system's code;
// a non-zero `line` places it in this file.
StartedProgram StartHelper(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           std::uint32_t line, const std::wstring& errorFile = {}) {
    try {
        return StartedProgram(program, arguments, errorFile);
    } catch (const Exception& e) {
        const std::wstring text = line != 0 ? Exception(e.GetCode(), line, L"actions").GetMessage() : e.GetMessage();
        throw Exception(L"Cannot start " + program + L": " + text, e.GetCode()).SetKind(e.GetKind());
    }
}

// The first line pagespool wrote to its standard error, without its name: why it failed.
std::wstring PagespoolReason(const TempFile& errors) {
    namespace fs = platform::fs;
    constexpr std::size_t kReasonLimit = 1024;
    const auto fd = fs::OpenForReading(PathFromWide(errors.GetPath()));
    if (!fd) return {};
    std::string text(kReasonLimit, '\0');
    const auto read = fs::ReadSome(fd->Get(), text.data(), text.size());
    if (!read) return {};
    text.resize(std::min(*read, text.find('\n')));
    if (constexpr std::string_view kName = "pagespool: "; text.starts_with(kName)) text.erase(0, kName.size());
    return ToWide(text, CP_UTF8);
}

// A helper that could not print says no more than its exit code. When the print server does not
// answer now, that is why, and the failure is the environment's rather than the attachment's.
Exception PrintingHelperFailure(Exception failure) {
    if (!platform::print::CheckServerAnswers()) failure.SetKind(platform::FailureKind::Environment);
    return failure;
}

// Each copy of an attachment carries the attachment's own name, after which the helper programs and
// raw printing title the job.
void PrintTiff(Message& message, const std::string& name, const std::wstring& printer, const PrinterDevMode& settings) {
    const TempFile tiff(GetTempFolder(), ToWide(name));
    message.SavePartToFile(tiff.GetPath());
    // pagespool reads the stored settings as their hexadecimal text, one byte a character; an empty
    // file means the printer's defaults.
    const TempFile settingsFile;
    const std::string hex = ToNarrow(settings.WriteHex(), CP_UTF8);
    if (auto written = platform::fs::AppendToFile(PathFromWide(settingsFile.GetPath()), hex, 0600); !written) {
        throw Exception(written.GetError(), TV_HERE);
    }
    Log::Instance().SendMsg(L"Printing tiff attachment " + ToWide(name));
    const std::wstring program = HelperProgram(L"pagespool");
    const TempFile errors;
    StartedProgram pagespool =
        StartHelper(program, {printer, tiff.GetPath(), settingsFile.GetPath()}, 0, errors.GetPath());
    if (!pagespool.WaitFor(kExecuteAndWaitTimeout)) throw Exception(L"Error, timeout calling " + program);
    if (const auto code = pagespool.GetExitCode(); code != 0) {
        // pagespool says why on one line; its exit code stays the failure's code.
        const std::wstring reason = PagespoolReason(errors);
        throw PrintingHelperFailure(Exception(L"pagespool ended with exit code " + std::to_wstring(code) +
                                                  (reason.empty() ? std::wstring() : L": " + reason),
                                              code));
    }
}

void PrintPrinterReady(Message& message, const std::string& name, const std::wstring& printer) {
    Log::Instance().SendMsg(L"Direct printing attachment: " + ToWide(name));
    const TempFile file(GetTempFolder(), ToWide(name));
    message.SavePartToFile(file.GetPath());
    RawPrintFile(file.GetPath(), printer);
}

void ThrowDocspoolResult(std::uint32_t code) {
    switch (code) {
        case 0: return;
        case 1: throw Exception(L"Incorrect parameters calling Docspool", 364, L"actions");
        // docspool cannot work at all: no PDF would print.
        case 2:
            throw Exception(L"Error loading QuickPDF library.", 366, L"actions").SetKind(platform::FailureKind::Environment);
        case 3: throw Exception(L"Error reading PDF document.", 368, L"actions");
        case 4: throw PrintingHelperFailure(Exception(L"Error printing PDF document.", 370, L"actions"));
        case 6: throw Exception(L"Unable to analyse PDF document.", 374, L"actions");
        default: throw Exception(L"Unknown return code from Docspool.", 377, L"actions");
    }
}

void PrintPdf(Message& message, const std::string& name, const std::wstring& printer) {
    Log::Instance().SendMsg(L"Printing PDF attachment: " + ToWide(name));
    // The copy outlives this call: a docspool that overran its time may still be reading it.
    auto copy = std::make_shared<TempFile>(GetTempFolder(), ToWide(name));
    message.SavePartToFile(copy->GetPath());
    DeferTempFileDeletion(copy);
    StartedProgram docspool = StartHelper(HelperProgram(L"docspool"), {printer, copy->GetPath()}, 339);
    // One that overruns is left running; it ends by itself.
    if (!docspool.WaitFor(kDocspoolWait)) throw Exception(L"Timeout calling docspool.exe.", 350, L"actions");
    ThrowDocspoolResult(docspool.GetExitCode());
}

}  // namespace

void PrintAttachments::Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    // One attachment that fails does not keep the others from the printer. Each failure is logged
    // as it happens, naming the attachment; the first ends the action once every attachment has
    // had its turn, so the action list reports it as the action's failure.
    std::optional<Exception> firstFailure;
    const std::int32_t count = message->GetPartCount();
    for (std::int32_t part = 0; part < count; ++part) {
        std::string name;
        try {
            message->SelectPart(part);
            if (!message->IsAttachment()) continue;
            name = message->GetPartFileName();
            const std::string lower = ToLowerNarrow(name);
            const auto dot = lower.rfind('.');
            if (dot == std::string::npos) continue;
            const std::string type = lower.substr(dot + 1);
            if (type == "tif" || type == "tiff") {
                PrintTiff(*message, name, settings_.printername, settings_.devmode);
            } else if (type == "ps" || type == "pcl" || type == "prn" || type == "raw") {
                PrintPrinterReady(*message, name, settings_.printername);
            } else if (type == "pdf") {
                PrintPdf(*message, name, settings_.printername);
            } else {
                Log::Instance().SendMsg(L"Unsupported attachment type: " + ToWide(type));
            }
        } catch (const Exception& e) {
            Log::Instance().SendMsg(L"Attachment " + ToWide(name) + L" failed: " + e.GetMessage());
            // The others would meet the same print server or disk.
            if (e.GetKind() == platform::FailureKind::Environment) throw;
            if (!firstFailure) firstFailure = e;
        }
    }
    message->SelectPart(0);
    if (firstFailure) throw *firstFailure;
}
