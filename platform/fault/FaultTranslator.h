#pragma once
#include <string>

// Hardware faults (bad memory access, integer division by zero, illegal instructions, traps) of a
// thread become `Exception`s with the system's structured-exception texts, so that they reach the
// same error handlers as any other failure. Code that may fault is built with -fnon-call-exceptions.
namespace platform::fault {

enum class Fault {
    AccessViolation,
    ArrayBoundsExceeded,
    Breakpoint,
    DatatypeMisalignment,
    FltDenormalOperand,
    FltDivideByZero,
    FltInexactResult,
    FltInvalidOperation,
    FltOverflow,
    FltStackCheck,
    FltUnderflow,
    IllegalInstruction,
    InPageError,
    IntDivideByZero,
    IntOverflow,
    InvalidDisposition,
    NoncontinuableException,
    PrivInstruction,
    SingleStep,
    StackOverflow,
    Unknown,
};

// The exception text of a fault: "Structured exception: ..." or "Unknown structured exception".
std::wstring FaultText(Fault fault);

// The fault a synchronous signal stands for, from its number and si_code. `nearStackEnd` tells a
// SIGSEGV at the end of the thread's stack (an overflow) from other bad accesses.
Fault ClassifySignal(int signal, int code, bool nearStackEnd);

// While an object of this class lives, faults of the thread that made it are thrown as
// `Exception(FaultText(...))` (code 0x20000000). It gives the thread an alternate signal stack, so
// that a stack overflow can be reported too. Threads without one keep the default action (the
// process ends with a core dump). Objects may nest; each must be destroyed on its own thread.
class ThreadFaultTranslator {
public:
    ThreadFaultTranslator();
    ~ThreadFaultTranslator();
    ThreadFaultTranslator(const ThreadFaultTranslator&) = delete;
    ThreadFaultTranslator& operator=(const ThreadFaultTranslator&) = delete;
};

// The C library has no invalid-parameter hook; it reports bad arguments as error returns. What
// would still end the process instead of failing the call is a write to a pipe or socket whose
// reader has gone (SIGPIPE). This makes such writes fail with EPIPE for the caller instead.
// Process-wide; call once at program start.
void InstallInvalidParameterHandler();

}  // namespace platform::fault
