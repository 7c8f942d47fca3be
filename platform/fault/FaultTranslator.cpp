/*
 * Turns hardware faults, on threads that hold a ThreadFaultTranslator, into C++ exceptions. The
 * first translator in the process installs one handler for five fault signals. The outermost
 * translator on each thread records that thread's stack bounds and gives it an alternate signal
 * stack. The handler reads the thread-local state. When no translator is live, or the signal was
 * sent by a process, it hands the signal back to the earlier action. Otherwise it classifies the
 * fault, restores the signal mask and throws an Exception carrying the fault's text. Destroying
 * the outermost translator restores the earlier alternate stack and frees its own.
 */
#include "platform/fault/FaultTranslator.h"

#include "base/Exception.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>

// g++ names the address sanitizer with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_FAULT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_FAULT_ASAN 1
#endif
#endif
#if defined(TAVREL_FAULT_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace platform::fault {
namespace {

// These are the signals the handler is installed for. Their order fixes the slots of g_previous
// that SignalIndex looks up.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// The alternate stack must hold the handler, the unwinder and the exception's text.
constexpr std::size_t kMinimumAltStack = 256 * 1024;

// Per-thread state, plain data so that the handler can read it at any moment.
struct ThreadState {
    // Counts the live translators on this thread. Faults are translated only while it is above
    // zero, and only the outermost constructor and destructor set up or tear down the other
    // fields.
    int depth = 0;
    std::uintptr_t stackLow = 0;    // lowest usable address of the thread's stack
    std::uintptr_t stackHigh = 0;   // one past its highest address
    // Comes from the thread's attributes and widens the overflow margin in NearStackEnd.
    std::uintptr_t guardSize = 0;
    char* altStack = nullptr;
    // Holds the alternate stack that was in effect before ours; the outermost destructor puts it
    // back.
    stack_t previousAltStack{};
};
// constinit makes this constant-initialised with no dynamic initialiser, so the handler can read
// it without any first-use setup.
constinit thread_local ThreadState t_state;

// Holds the actions that were in place before InstallHandlers, indexed like kSignals. PassOn
// restores them from here.
struct sigaction g_previous[kSignals.size()];
std::once_flag g_installed;

// Searches the five signals in order; a signal not in the list gives slot 0.
std::size_t SignalIndex(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == signal) return i;
    }
    return 0;
}

// Separates a stack overflow from other SIGSEGVs: the address counts when it lies within the guard
// size plus one page on either side of the stack's low end. For example, with low 0x7000000, guard
// 4096 and page 4096, the margin is 8192, so addresses from 0x6FFE000 to 0x7001FFF count. Without
// recorded bounds the answer is always false.
bool NearStackEnd(const ThreadState& state, const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (state.stackLow == 0) return false;
    const std::uintptr_t margin = state.guardSize + static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return at + margin >= state.stackLow && at < state.stackLow + margin;
}

// A thread without a translator, or a signal sent by another process: give the signal to whatever
// handled it before us (normally the default action, which ends the process).
void PassOn(int signal, siginfo_t* info) {
    // An earlier SIG_IGN is turned into the default action, so the passed-on signal takes effect.
    struct sigaction previous = g_previous[SignalIndex(signal)];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    // From here on the signal goes straight to the earlier action for the whole process, not only
    // for this thread.
    sigaction(signal, &previous, nullptr);
    // A fault repeats when its instruction runs again on return; a sent signal has to be sent again.
    if (info->si_code <= 0) raise(signal);
}

// Reads the stack pointer at the fault from the saved machine context. It is 0 on other
// architectures, and 0 makes the sanitizer step below skip.
[[maybe_unused]] std::uintptr_t InterruptedStackPointer(const void* context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.sp);
#else
    return 0;
#endif
}

void Handler(int signal, siginfo_t* info, void* context) {
    ThreadState& state = t_state;
    // With no live translator there is no one to throw to. A signal with si_code <= 0 came from
    // kill, raise or sigqueue rather than from an instruction.
    if (state.depth == 0 || info->si_code <= 0) {
        PassOn(signal, info);
        return;
    }
    // Only SIGSEGV can be a stack overflow, and the test uses the faulting address.
    const Fault fault = ClassifySignal(signal, info->si_code, signal == SIGSEGV && NearStackEnd(state, info->si_addr));
    // Leaving the handler by an exception skips the kernel's restoring of the signal mask.
    pthread_sigmask(SIG_SETMASK, &static_cast<ucontext_t*>(context)->uc_sigmask, nullptr);
#if defined(TAVREL_FAULT_ASAN)
    // The frames between the fault and the catch are left without their epilogues; clear their
    // red zones as the sanitizer does for an ordinary throw.
    if (const auto sp = InterruptedStackPointer(context); sp > state.stackLow && sp < state.stackHigh) {
        // Unpoisons everything from the interrupted stack pointer up to the stack's high end.
        __asan_unpoison_memory_region(reinterpret_cast<void*>(sp), state.stackHigh - sp);
    }
#endif
    // The message is built by FaultText; for example, an overflow gives "Structured exception: The
    // thread uses up its stack.".
    throw Exception(FaultText(fault));
}

// Runs once per process through g_installed and saves each earlier action in g_previous at the
// same index. An empty sa_mask blocks no other signals while the handler runs. SA_ONSTACK runs the
// handler on the thread's alternate stack, which a stack overflow needs because the overflowed
// stack has no room left.
void InstallHandlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_sigaction = Handler;
        sigemptyset(&action.sa_mask);
        // SA_NODEFER: the signal must not stay blocked after the handler is left by a throw.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) TV_THROW_ERRNO();
    }
}

// Fills the bounds from pthread_getattr_np. On any failure the fields keep their zeros, which
// turns off overflow detection and the sanitizer step.
void RecordStackBounds(ThreadState& state) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
        state.stackLow = reinterpret_cast<std::uintptr_t>(low);
        state.stackHigh = state.stackLow + size;
    }
    if (pthread_attr_getguardsize(&attributes, &guard) == 0) state.guardSize = guard;
    pthread_attr_destroy(&attributes);
}

}  // namespace

// Gives each Fault a fixed English sentence after the prefix "Structured exception: ". Unknown, or
// any value outside the enumeration, gives "Unknown structured exception".
std::wstring FaultText(Fault fault) {
    const wchar_t* text = nullptr;
    switch (fault) {
    case Fault::AccessViolation: text = L"The thread attempts to read from or write to a virtual address for which it does not have access."; break;
    case Fault::ArrayBoundsExceeded: text = L"The thread attempts to access an array element that is out of bounds, and the underlying hardware supports bounds checking."; break;
    case Fault::Breakpoint: text = L"A breakpoint is encountered."; break;
    case Fault::DatatypeMisalignment: text = L"The thread attempts to read or write data that is misaligned on hardware that does not provide alignment. For example, 16-bit values must be aligned on 2-byte boundaries, 32-bit values on 4-byte boundaries, and so on."; break;
    case Fault::FltDenormalOperand: text = L"One of the operands in a floating point operation is denormal. A denormal value is one that is too small to represent as a standard floating point value."; break;
    case Fault::FltDivideByZero: text = L"The thread attempts to divide a floating point value by a floating point divisor of 0 (zero)."; break;
    case Fault::FltInexactResult: text = L"The result of a floating point operation cannot be represented exactly as a decimal fraction."; break;
    case Fault::FltInvalidOperation: text = L"A floating point exception that is not included in this list."; break;
    case Fault::FltOverflow: text = L"The exponent of a floating point operation is greater than the magnitude allowed by the corresponding type."; break;
    case Fault::FltStackCheck: text = L"The stack has overflowed or underflowed, because of a floating point operation."; break;
    case Fault::FltUnderflow: text = L"The exponent of a floating point operation is less than the magnitude allowed by the corresponding type."; break;
    case Fault::IllegalInstruction: text = L"The thread tries to execute an invalid instruction."; break;
    case Fault::InPageError: text = L"The thread tries to access a page that is not present, and the system is unable to load the page. For example, this exception might occur if a network connection is lost while running a program over a network."; break;
    case Fault::IntDivideByZero: text = L"The thread attempts to divide an integer value by an integer divisor of 0 (zero)."; break;
    case Fault::IntOverflow: text = L"The result of an integer operation causes a carry out of the most significant bit of the result."; break;
    case Fault::InvalidDisposition: text = L"An exception handler returns an invalid disposition to the exception dispatcher. Programmers using a high-level language such as C should never encounter this exception."; break;
    case Fault::NoncontinuableException: text = L"The thread attempts to continue execution after a non-continuable exception occurs."; break;
    case Fault::PrivInstruction: text = L"The thread attempts to execute an instruction with an operation that is not allowed in the current computer mode."; break;
    case Fault::SingleStep: text = L"A trace trap or other single instruction mechanism signals that one instruction is executed."; break;
    case Fault::StackOverflow: text = L"The thread uses up its stack."; break;
    case Fault::Unknown: break;
    }
    return text ? std::wstring(L"Structured exception: ") + text : std::wstring(L"Unknown structured exception");
}

// Chooses the Fault from the signal and its si_code; nearStackEnd matters only for SIGSEGV.
// Signals and trap codes it does not know give Fault::Unknown.
Fault ClassifySignal(int signal, int code, bool nearStackEnd) {
    switch (signal) {
    case SIGSEGV:
        return nearStackEnd ? Fault::StackOverflow : Fault::AccessViolation;
    case SIGBUS:
        // A misaligned access, or a mapped page that cannot be read in (a truncated file, an I/O error).
        return code == BUS_ADRALN ? Fault::DatatypeMisalignment : Fault::InPageError;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return Fault::IntDivideByZero;
        case FPE_INTOVF: return Fault::IntOverflow;
        case FPE_FLTDIV: return Fault::FltDivideByZero;
        case FPE_FLTOVF: return Fault::FltOverflow;
        case FPE_FLTUND: return Fault::FltUnderflow;
        case FPE_FLTRES: return Fault::FltInexactResult;
        // FPE_FLTSUB is the subscript-out-of-range code, so it maps to the bounds fault.
        case FPE_FLTSUB: return Fault::ArrayBoundsExceeded;
        // FPE_FLTINV and every code not listed above end up here.
        default: return Fault::FltInvalidOperation;
        }
    case SIGILL:
        // A privileged opcode or privileged register gives PrivInstruction; every other SIGILL
        // code gives IllegalInstruction.
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? Fault::PrivInstruction : Fault::IllegalInstruction;
    case SIGTRAP:
        switch (code) {
        case TRAP_BRKPT:
        case SI_KERNEL:  // int3 on x86
            return Fault::Breakpoint;
        case TRAP_TRACE:
        case TRAP_BRANCH:
        case TRAP_HWBKPT:
            return Fault::SingleStep;
        default:
            return Fault::Unknown;
        }
    default:
        return Fault::Unknown;
    }
}

// Translators nest. Only the first one on a thread records the bounds and sets the alternate
// stack; inner ones only raise the depth. The alternate stack is 256 KiB, or the system minimum
// when that is larger.
ThreadFaultTranslator::ThreadFaultTranslator() {
    std::call_once(g_installed, InstallHandlers);
    ThreadState& state = t_state;
    if (state.depth++ > 0) return;
    RecordStackBounds(state);
    const auto minimum = static_cast<std::size_t>(sysconf(_SC_MINSIGSTKSZ));
    const std::size_t size = minimum > kMinimumAltStack ? minimum : kMinimumAltStack;
    // The unique_ptr keeps owning the memory until sigaltstack succeeds, so a failure frees it.
    // The depth is lowered again before the throw, which leaves the thread with no translator.
    auto memory = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = memory.get();
    stack.ss_size = size;
    if (sigaltstack(&stack, &state.previousAltStack) != 0) {
        --state.depth;
        TV_THROW_ERRNO();
    }
    state.altStack = memory.release();
}

// Only the last translator on the thread undoes the setup. It puts back an earlier usable
// alternate stack, or else disables alternate stacks. Then it frees its own memory and resets all
// state, including the depth.
ThreadFaultTranslator::~ThreadFaultTranslator() {
    ThreadState& state = t_state;
    if (--state.depth > 0) return;
    if (!(state.previousAltStack.ss_flags & SS_DISABLE) && state.previousAltStack.ss_sp) {
        sigaltstack(&state.previousAltStack, nullptr);
    } else {
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
    }
    // The memory is freed only after sigaltstack has switched the thread away from it.
    std::unique_ptr<char[]> release(state.altStack);
    state = ThreadState{};
}

// Sets SIGPIPE to be ignored for the whole process, so writing to a closed pipe or socket fails
// with EPIPE instead of ending the program.
void InstallInvalidParameterHandler() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0) TV_THROW_ERRNO();
}

}  // namespace platform::fault
