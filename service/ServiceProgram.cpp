#include "service/ServiceProgram.h"

#include "common/actions/ActionRunners.h"
#include "base/Exception.h"
#include "common/Event.h"
#include "common/Log.h"
#include "common/Mutex.h"
#include "common/Password.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/fault/FaultTranslator.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileStatus.h"
#include "platform/service/TerminationWatch.h"
#include "platform/terminal/SecretLine.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

namespace svc = platform::service;

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, rounded up so that the wait never ends before it.
std::uint32_t MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<std::uint32_t>(left);
}

// The log, or the standard error when the log itself cannot be made.
void LogText(const std::wstring& text) {
    try {
        Log::Instance().SendMsg(text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", ToNarrow(text, CP_UTF8).c_str());
    }
}

// The text of an error that is not an Exception, for the commands' own error handlers.
std::wstring TextOf(const std::exception& error) { return ToWide(error.what(), CP_UTF8); }

// Runs a command's body and gives its exit code; an error is logged and its code (1 when it has
// none that fits) becomes the exit code.
template <typename Body>
int RunLogged(Body body) {
    try {
        return body();
    } catch (const Exception& error) {
        LogText(error.GetMessage());
        return ServiceProgram::ExitCodeFor(error.GetCode());
    } catch (const std::exception& error) {
        LogText(TextOf(error));
        return 1;
    }
}

// The command words: what each takes and does, for the check of a command line and its usage text.
struct CommandForm {
    const wchar_t* word;
    int argumentCount;
    const char* arguments;
    const char* description;
};

constexpr CommandForm kCommandForms[] = {
    {L"print", 2, "FILE PRINTER", "print an HTML file (UTF-8, or Latin-1) on a printer as one job"},
    {L"printeml", 2, "FILE PRINTER", "print a saved message (.eml): its body, then its attachments"},
    {L"newcheck", 0, "", "forget every handled message and check every account once"},
    {L"purge", 0, "", "compact the database of handled messages"},
    {L"password", 0, "", "read a password from standard input and print its protected form"},
    {L"help", 0, "", "show this text (also --help)"},
};

const CommandForm* FindCommandForm(const std::wstring& word) {
    for (const auto& form : kCommandForms) {
        if (word == form.word) return &form;
    }
    return word == L"--help" ? FindCommandForm(L"help") : nullptr;
}

void WriteUsage(std::FILE* stream) {
    std::fputs("Usage: tavrel-service [COMMAND]\n"
               "Without a command it runs the service: under the service manager, or in the foreground\n"
               "when started from a console. Commands:\n",
               stream);
    for (const auto& form : kCommandForms) {
        const std::string call = ToNarrow(form.word, CP_UTF8) + (*form.arguments ? " " : "") + form.arguments;
        std::fprintf(stream, "  %-22s %s\n", call.c_str(), form.description);
    }
}

// A command line that fits no command starts nothing, the service least of all: says why, then how.
int RefuseCommandLine(const std::string& why) {
    std::fprintf(stderr, "tavrel-service: %s\n", why.c_str());
    WriteUsage(stderr);
    return 2;
}

}  // namespace

ServiceProgram::ServiceProgram(ServiceOptions options) : options_(std::move(options)) {}

int ServiceProgram::ExitCodeFor(std::uint32_t code) { return code >= 1 && code <= 255 ? static_cast<int>(code) : 1; }

int ServiceProgram::Main(int argc, wchar_t** argv) {
    platform::fault::ThreadFaultTranslator translator;
    platform::fault::InstallInvalidParameterHandler();

    if (argc < 2) return StartService();
    // The command word is compared exactly, and it takes exactly its arguments.
    const std::wstring word = argv[1];
    const CommandForm* form = FindCommandForm(word);
    if (form == nullptr) return RefuseCommandLine("unknown command word \"" + ToNarrow(word, CP_UTF8) + "\"");
    if (argc - 2 != form->argumentCount) {
        const std::string name = ToNarrow(form->word, CP_UTF8);
        return RefuseCommandLine(form->argumentCount == 0 ? name + " takes no arguments"
                                                          : name + " takes " + form->arguments);
    }
    if (word == L"print") return PrintFileCommand(argv[2], argv[3]);
    if (word == L"printeml") return PrintEmlCommand(argv[2], argv[3]);
    if (word == L"newcheck") return NewCheckCommand();
    if (word == L"purge") return PurgeCommand();
    if (word == L"password") return PasswordCommand();
    WriteUsage(stdout);
    return 0;
}

int ServiceProgram::StartService() {
    return RunLogged([this] {
        Mutex instance(L"Tavrel Service");
        if (!instance.Create()) {
            Log::Instance().SendMsg(L"Service already running, aborting\n");
            return 1;
        }
        // Only the one running service serves the status pipe.
        Log::EnablePipeServer();
        const auto ran = svc::StartDispatcher([this] { ServiceMain(); });
        if (!ran && ran.GetError().code == platform::errors::kServiceNotStartedByManager) {
            Log::Instance().SendMsg(L"Running Tavrel in the foreground.");
            // SIGTERM stops the run as a stop control does: after the message in hand, not in
            // the middle of its actions.
            const svc::TerminationWatch termination([this] { RequestStop(); });
            RunService();
        } else if (!ran) {
            throw Exception(ran.GetError().code, TV_HERE);
        }
        const std::uint32_t failure = serviceError_;
        return failure == 0 ? 0 : ExitCodeFor(failure);
    });
}

int ServiceProgram::PrintFileCommand(const std::wstring& file, const std::wstring& printer) {
    const auto work = options_.makeWork();
    // A service that cannot print at all says so in its exit code.
    if (const int refused = RunLogged([&] {
            work->EnsureCanAct();
            return 0;
        })) {
        return refused;
    }
    // Any failure is logged and ends with a non-zero exit code, so that a caller sees it.
    return RunLogged([&] {
        // A folder cannot be read as a file either.
        const auto bytes = platform::fs::ReadWholeFile(ToNarrow(file, CP_UTF8));
        if (!bytes) {
            // The console's counterpart of the warning box, with the file and why.
            std::fprintf(stderr, "Error opening file %s: %s\n", ToNarrow(file, CP_UTF8).c_str(),
                         bytes.GetError().text.c_str());
            return ExitCodeFor(bytes.GetError().code);
        }
        // Files written on this system are UTF-8; older ones are single-byte text.
        const std::wstring html = ToWide(*bytes, IsValidUtf8(*bytes) ? CP_UTF8 : CP_LATIN1);
        work->PrintHtml(html, printer);
        return 0;
    });
}

int ServiceProgram::PrintEmlCommand(const std::wstring& file, const std::wstring& printer) {
    return RunLogged([&] {
        const auto work = options_.makeWork();
        work->EnsureCanAct();
        work->LoadConfig();

        namespace fs = platform::fs;
        // The failure names the file; its code stays the exit code.
        const auto fail = [&](std::uint32_t code, std::uint32_t line) {
            return Exception(L"Cannot read " + file + L": " + Exception(code, line, L"service").GetMessage(), code);
        };
        const auto fd = fs::OpenForReading(ToNarrow(file, CP_UTF8));
        if (!fd) throw fail(fd.GetError().code, 99);
        const auto status = fs::StatusOf(fd->Get());
        if (!status) throw fail(status.GetError().code, 107);
        const auto text = fs::ReadToEnd(fd->Get());
        if (!text) throw fail(text.GetError().code, 115);

        work->PrintSavedMessage(std::vector<char>(text->begin(), text->end()), printer);
        return 0;
    });
}

int ServiceProgram::NewCheckCommand() {
    return RunLogged([this] {
        const auto work = options_.makeWork();
        // Before the database goes: a refused check forgets nothing either.
        work->EnsureCanAct();
        // The service's check, or another newcheck, would take the same messages as new.
        work->HoldChecks(options_.newCheckWait);
        work->DeletePrintedDatabase();
        work->LoadConfig();
        const std::vector<std::wstring> unfinished = work->CheckNow(false);
        // Each account's own lines say why; this one says that the run did not do all it was for.
        for (const std::wstring& account : unfinished) {
            LogText(L"The check of account " + account + L" did not complete; its mail waits for the next check");
        }
        return unfinished.empty() ? 0 : 1;
    });
}

int ServiceProgram::PasswordCommand() {
    // The result goes to the standard output alone, to be pasted into tvconfig.xml: errors go to the
    // standard error, never to the log, and the password is neither shown nor logged.
    const auto fail = [](const std::string& what, const std::string& why, std::uint32_t code) {
        std::fprintf(stderr, "tavrel-service: %s: %s\n", what.c_str(), why.c_str());
        return ExitCodeFor(code);
    };
    const auto secret = platform::terminal::SecretLine::Read("Password: ");
    if (!secret) return fail("cannot read the password", secret.GetError().text, secret.GetError().code);
    try {
        const std::wstring protectedText = ProtectPassword(ToWide(secret->Text(), CP_UTF8));
        std::fprintf(stdout, "%s\n", ToNarrow(protectedText, CP_UTF8).c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const Exception& error) {
        return fail("cannot protect the password with the machine key", ToNarrow(error.GetMessage(), CP_UTF8),
                    error.GetCode());
    }
}

int ServiceProgram::PurgeCommand() {
    std::fputs("Purging database\n", stdout);
    std::fflush(stdout);
    return RunLogged([this] {
        options_.makeWork()->CompactDatabase();
        return 0;
    });
}

void ServiceProgram::ServiceMain() {
    platform::fault::ThreadFaultTranslator translator;
    try {
        auto handle = svc::RegisterControlHandler(
            L"Tavrel Service", [this](std::uint32_t control) { ServiceControlHandler(control); });
        if (!handle) throw Exception(handle.GetError().code, 341, L"service");
        statusHandle_ = *handle;
        SetStatus(svc::kStartPending);
        SetStatus(svc::kRunning);
        RunService();
        SetStatus(svc::kStopPending);
        SetStatus(svc::kStopped);
        return;
    } catch (const Exception& error) {
        LogText(error.GetMessage());
        serviceError_ = error.GetCode() ? error.GetCode() : 1;
    } catch (...) {
        LogText(L"Unknown exception in Run");
        serviceError_ = 1;
    }
    // The run ended with an error: the service is stopped all the same, and says why.
    if (statusHandle_) {
        svc::Status status{svc::kServiceOwnProcess, svc::kStopped, 0, 0, 0, 0, 0};
        status.exitCode = 1066;  // a service-specific error, given in the next field
        status.serviceSpecificExitCode = serviceError_;
        [[maybe_unused]] const auto reported = svc::SetServiceStatus(statusHandle_, status);
    }
}

void ServiceProgram::ServiceControlHandler(std::uint32_t control) {
    try {
        switch (control) {
        case svc::kControlStop:
        case svc::kControlShutdown:
            stop_ = true;
            changeRequested_ = true;
            SetStatus(svc::kStopPending);
            break;
        case svc::kControlPause:
            paused_ = true;
            changeRequested_ = true;
            SetStatus(svc::kPausePending);
            break;
        case svc::kControlContinue:
            paused_ = false;
            changeRequested_ = true;
            SetStatus(svc::kContinuePending);
            break;
        default:
            return;
        }
        EventChangeServiceStatus event;
        event.Set();
    } catch (...) {
        // The handler never logs: the log belongs to the loop's thread.
    }
}

void ServiceProgram::RequestStop() {
    stop_ = true;
    changeRequested_ = true;
    EventChangeServiceStatus event;
    event.Set();
}

void ServiceProgram::SetStatus(std::uint32_t state) {
    const svc::Status status{svc::kServiceOwnProcess,
                             state,
                             svc::kAcceptStop | svc::kAcceptPauseContinue | svc::kAcceptShutdown,
                             0,
                             0,
                             0,
                             30'000};
    if (const auto reported = svc::SetServiceStatus(statusHandle_, status); !reported) {
        throw Exception(reported.GetError().code, 194, L"service");
    }
}

bool ServiceProgram::IsTraceWanted() {
    MutexTrace trace;
    return !trace.Create();
}

void ServiceProgram::RunService() {
    // A sound an action started ends with the run, also when the run ends in an error.
    struct StopSound {
        ~StopSound() { ActionRunners::StopSound(); }
    } stopSound;
    Log& log = Log::Instance();
    log.SendMsg(L"Starting");

    const auto work = options_.makeWork();
    work->ImportLegacyPrintedList();
    // What a kill left behind is only clutter: failing to remove it does not stop the service.
    try {
        work->RemoveLeftoverFiles();
    } catch (const Exception& error) {
        log.SendMsg(error.GetMessage());
    }
    work->LoadConfig();
    work->LogNextChecks();
    // A service that cannot act runs all the same, checks nothing, and tries again at every tick.
    try {
        work->EnsureCanAct();
    } catch (const Exception& error) {
        log.SendMsg(error.GetMessage());
    }

    EventServiceStatusNotification notification;
    notification.Pulse();

    EventLoadConfig loadConfig;
    EventCheckMail checkMail;
    EventChangeServiceStatus changeStatus;
    EventClientConnect clientConnect;
    // The position is the precedence when several are signalled.
    const std::array<EventHandle, 4> events = {loadConfig.GetHandle(), checkMail.GetHandle(),
                                               changeStatus.GetHandle(), clientConnect.GetHandle()};

    // A pause or continue that came before the event existed set an event that vanished with the
    // handler's handle; answer it in the first pass.
    if (changeRequested_) changeStatus.Set();

    // The tick keeps its own deadline, so that a stream of events cannot put it off. While paused
    // there is no tick; after the pause a full tick length starts again.
    Clock::time_point deadline = Clock::now() + options_.tick;
    bool wasPaused = false;

    while (!stop_) {
        bool ticked = false;
        try {
            std::uint32_t timeout = kInfinite;
            if (paused_) {
                wasPaused = true;
            } else {
                if (wasPaused) {
                    deadline = Clock::now() + options_.tick;
                    wasPaused = false;
                }
                timeout = MillisecondsUntil(deadline);
            }

            const std::uint32_t result = WaitForEvents(events, timeout);
            switch (result) {
            case kWaitTimeout:
                if (Clock::now() < deadline) break;  // woken early: nothing is due yet
                ticked = true;
                deadline = Clock::now() + options_.tick;
                // The deferred files go first, also when the trace test then fails.
                work->DeleteDeferredFiles();
                work->EnsureCanAct();
                work->Tick(IsTraceWanted());
                break;
            case kWaitObject0 + 0:
                // Reset before loading: a save made during the load sets the event again and is
                // loaded in the next pass, and a failed load does not repeat without end.
                loadConfig.Reset();
                log.SendMsg(L"Updating configuration");
                work->LoadConfig();
                break;
            case kWaitObject0 + 1:
                work->EnsureCanAct();
                work->CheckNow(IsTraceWanted());
                break;
            case kWaitObject0 + 2: {
                // Reset before reading the flags: a control that comes while this one is answered
                // sets the event again instead of being lost with a later reset. A wake whose request
                // was already answered (the first pass answered a control that came during start-up,
                // whose own signal then arrived) reports nothing twice.
                changeStatus.Reset();
                if (!changeRequested_.exchange(false)) break;
                if (paused_) {
                    SetStatus(svc::kPaused);
                    log.SendMsg(L"Service paused");
                    notification.Pulse();
                } else if (!stop_) {
                    SetStatus(svc::kRunning);
                    log.SendMsg(L"Service resumed");
                    notification.Pulse();
                }
                break;
            }
            case kWaitObject0 + 3:
                log.ConnectClient();
                break;
            default:
                throw Exception(static_cast<std::uint32_t>(errno), 265, L"service");
            }
        } catch (const Exception& error) {
            log.SendMsg(error.GetMessage());
        } catch (...) {
            log.SendMsg(L"Unknown exception in Run");
        }
        // A tick that outlasted its own length is followed by a full one, not at once by another.
        if (ticked && deadline <= Clock::now()) deadline = Clock::now() + options_.tick;
    }

    log.SendMsg(L"Stopping");
    notification.Pulse();
}
