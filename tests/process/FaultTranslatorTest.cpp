/*
 * Checks that a fault raised by the processor on a thread holding a ThreadFaultTranslator comes
 * back as a C++ Exception with a fixed text. It also checks that the signal classification behind
 * it picks the right Fault for each signal and code. Real faults come from noinline helpers: null
 * reads, integer and floating division by zero, undefined instructions, breakpoints, reads past a
 * file's end and runaway recursion. MessageOnThread runs each body on a fresh thread, builds the
 * translator there first, and catches the Exception. Table tests of FaultText and ClassifySignal
 * pin the texts and the mapping without raising any fault.
 */
#include "platform/fault/FaultTranslator.h"

#include "base/Exception.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

using platform::fault::ClassifySignal;
using platform::fault::Fault;
using platform::fault::FaultText;
using platform::fault::ThreadFaultTranslator;

namespace {

// Full message expected for a null read: the "Structured exception: " prefix that FaultText adds,
// then the access-violation text from the table below.
const std::wstring kAccessViolation =
    L"Structured exception: The thread attempts to read from or write to a virtual address for which it does not have access.";
const std::wstring kIntDivide =
    L"Structured exception: The thread attempts to divide an integer value by an integer divisor of 0 (zero).";

// The faults live in small functions of their own, hidden from the optimiser and the undefined-
// behaviour checks, so that the hardware really faults.
volatile std::uintptr_t g_zero = 0;
// The faulting calls store their results here, so the read or division is used and cannot be
// dropped.
volatile int g_sink = 0;

// The address comes from a volatile load, so the compiler cannot prove it null and must emit the
// read, which raises SIGSEGV and is classified as AccessViolation.
__attribute__((noinline, no_sanitize("undefined"))) int ReadNull() {
    return *reinterpret_cast<volatile int*>(g_zero);
}

// The divisor is read from the volatile zero at run time, and the test expects SIGFPE with
// FPE_INTDIV, giving the IntDivideByZero text; no_sanitize keeps the undefined-behaviour check
// from reporting the division first.
__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero(int value) {
    return value / static_cast<int>(g_zero);
}

#if defined(__x86_64__)
// ud2 is the x86-64 instruction defined to be invalid and raises SIGILL; int3 is the breakpoint
// instruction and raises SIGTRAP.
__attribute__((noinline)) void IllegalInstruction() { asm volatile("ud2"); }
__attribute__((noinline)) void Breakpoint() { asm volatile("int3"); }
#endif

// Recurse reads this on every level, so the recursion has no end the compiler can see.
volatile bool g_forever = true;

volatile double g_zeroDouble = 0.0;
volatile double g_doubleSink = 0.0;

// With FE_DIVBYZERO traps enabled, this division raises SIGFPE with FPE_FLTDIV; otherwise it would
// quietly give infinity.
__attribute__((noinline, no_sanitize("undefined"))) void DivideDoubleByZero() {
    g_doubleSink = 1.0 / g_zeroDouble;
}

// Kept out of line so that a read at a computed address remains a real load.
__attribute__((noinline)) int ReadAt(const volatile char* address) { return *address; }

// Each level holds a 1024-byte volatile frame and adds frame[0] after the inner call returns, so
// the call is not a tail call and every level takes new stack until the thread's stack is used up.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return g_forever ? Recurse(depth + 1) + frame[0] : 0;
}

// Runs body on the calling thread. A translated fault must arrive as an Exception with kTextCode,
// and its message is returned. A body that throws nothing returns a marker text, so the comparison
// fails visibly. Other exception types are not caught here.
std::wstring MessageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), Exception::kTextCode);
        return e.GetMessage();
    }
    return L"(no exception)";
}

// Runs `body` on a new thread that has a translator and returns the text of what it threw.
std::wstring MessageOnThread(const std::function<void()>& body) {
    std::wstring message;
    // The translator is built inside the worker, so it covers that thread alone. It is destroyed
    // when the lambda returns, before join lets the caller read message.
    std::thread worker([&] {
        ThreadFaultTranslator translator;
        message = MessageOf(body);
    });
    worker.join();
    return message;
}

// Every Fault's text is the prefix followed by its description; Unknown alone has a text of its
// own without the prefix.
TEST(FaultTranslator, TextsOfEveryFault) {
    const std::pair<Fault, const wchar_t*> table[] = {
        {Fault::AccessViolation, L"The thread attempts to read from or write to a virtual address for which it does not have access."},
        {Fault::ArrayBoundsExceeded, L"The thread attempts to access an array element that is out of bounds, and the underlying hardware supports bounds checking."},
        {Fault::Breakpoint, L"A breakpoint is encountered."},
        {Fault::DatatypeMisalignment, L"The thread attempts to read or write data that is misaligned on hardware that does not provide alignment. For example, 16-bit values must be aligned on 2-byte boundaries, 32-bit values on 4-byte boundaries, and so on."},
        {Fault::FltDenormalOperand, L"One of the operands in a floating point operation is denormal. A denormal value is one that is too small to represent as a standard floating point value."},
        {Fault::FltDivideByZero, L"The thread attempts to divide a floating point value by a floating point divisor of 0 (zero)."},
        {Fault::FltInexactResult, L"The result of a floating point operation cannot be represented exactly as a decimal fraction."},
        {Fault::FltInvalidOperation, L"A floating point exception that is not included in this list."},
        {Fault::FltOverflow, L"The exponent of a floating point operation is greater than the magnitude allowed by the corresponding type."},
        {Fault::FltStackCheck, L"The stack has overflowed or underflowed, because of a floating point operation."},
        {Fault::FltUnderflow, L"The exponent of a floating point operation is less than the magnitude allowed by the corresponding type."},
        {Fault::IllegalInstruction, L"The thread tries to execute an invalid instruction."},
        {Fault::InPageError, L"The thread tries to access a page that is not present, and the system is unable to load the page. For example, this exception might occur if a network connection is lost while running a program over a network."},
        {Fault::IntDivideByZero, L"The thread attempts to divide an integer value by an integer divisor of 0 (zero)."},
        {Fault::IntOverflow, L"The result of an integer operation causes a carry out of the most significant bit of the result."},
        {Fault::InvalidDisposition, L"An exception handler returns an invalid disposition to the exception dispatcher. Programmers using a high-level language such as C should never encounter this exception."},
        {Fault::NoncontinuableException, L"The thread attempts to continue execution after a non-continuable exception occurs."},
        {Fault::PrivInstruction, L"The thread attempts to execute an instruction with an operation that is not allowed in the current computer mode."},
        {Fault::SingleStep, L"A trace trap or other single instruction mechanism signals that one instruction is executed."},
        {Fault::StackOverflow, L"The thread uses up its stack."},
    };
    for (const auto& [fault, text] : table) {
        EXPECT_EQ(FaultText(fault), std::wstring(L"Structured exception: ") + text);
    }
    EXPECT_EQ(FaultText(Fault::Unknown), L"Unknown structured exception");
}

// nearStackEnd turns SEGV_MAPERR into StackOverflow. SI_KERNEL under SIGTRAP counts as a
// breakpoint. An unlisted code (99) or an unhandled signal (SIGUSR1) gives Unknown.
TEST(FaultTranslator, SignalsMapToFaults) {
    struct Case {
        int signal;
        int code;
        bool nearStackEnd;
        Fault fault;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, Fault::AccessViolation},
        {SIGSEGV, SEGV_ACCERR, false, Fault::AccessViolation},
        {SIGSEGV, SEGV_MAPERR, true, Fault::StackOverflow},
        {SIGBUS, BUS_ADRALN, false, Fault::DatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, false, Fault::InPageError},
        {SIGBUS, BUS_OBJERR, false, Fault::InPageError},
        {SIGFPE, FPE_INTDIV, false, Fault::IntDivideByZero},
        {SIGFPE, FPE_INTOVF, false, Fault::IntOverflow},
        {SIGFPE, FPE_FLTDIV, false, Fault::FltDivideByZero},
        {SIGFPE, FPE_FLTOVF, false, Fault::FltOverflow},
        {SIGFPE, FPE_FLTUND, false, Fault::FltUnderflow},
        {SIGFPE, FPE_FLTRES, false, Fault::FltInexactResult},
        {SIGFPE, FPE_FLTINV, false, Fault::FltInvalidOperation},
        {SIGFPE, FPE_FLTSUB, false, Fault::ArrayBoundsExceeded},
        {SIGILL, ILL_ILLOPC, false, Fault::IllegalInstruction},
        {SIGILL, ILL_ILLOPN, false, Fault::IllegalInstruction},
        {SIGILL, ILL_PRVOPC, false, Fault::PrivInstruction},
        {SIGILL, ILL_PRVREG, false, Fault::PrivInstruction},
        {SIGTRAP, TRAP_BRKPT, false, Fault::Breakpoint},
        {SIGTRAP, SI_KERNEL, false, Fault::Breakpoint},
        {SIGTRAP, TRAP_TRACE, false, Fault::SingleStep},
        {SIGTRAP, TRAP_HWBKPT, false, Fault::SingleStep},
        {SIGTRAP, 99, false, Fault::Unknown},
        {SIGUSR1, 1, false, Fault::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifySignal(c.signal, c.code, c.nearStackEnd), c.fault) << c.signal << " " << c.code;
    }
}

TEST(FaultTranslator, NullDereferenceAndDivisionByZeroOnAThread) {
    EXPECT_EQ(MessageOnThread([] { g_sink = ReadNull(); }), kAccessViolation);
    EXPECT_EQ(MessageOnThread([] { g_sink = DivideByZero(7); }), kIntDivide);
}

TEST(FaultTranslator, ThreadGoesOnAfterAFault) {
    // The signal must not stay blocked: a second fault on the same thread is translated as well.
    std::wstring first, second;
    // Both faults hit the same worker one after the other, so the second is translated only if
    // handling the first left the thread able to receive the next signal.
    std::thread worker([&] {
        ThreadFaultTranslator translator;
        first = MessageOf([] { g_sink = ReadNull(); });
        second = MessageOf([] { g_sink = DivideByZero(1); });
    });
    worker.join();
    EXPECT_EQ(first, kAccessViolation);
    EXPECT_EQ(second, kIntDivide);

    // Nested translators on the main thread: destroying the inner one must not turn translation
    // off while the outer one still exists.
    EXPECT_EQ(MessageOf([] {
                  ThreadFaultTranslator outer;
                  {
                      ThreadFaultTranslator inner;
                  }
                  g_sink = ReadNull();  // the outer object still translates
              }),
              kAccessViolation);
}

#if defined(__x86_64__)
TEST(FaultTranslator, IllegalInstructionAndBreakpoint) {
    EXPECT_EQ(MessageOnThread(IllegalInstruction), L"Structured exception: The thread tries to execute an invalid instruction.");
    EXPECT_EQ(MessageOnThread(Breakpoint), L"Structured exception: A breakpoint is encountered.");
}
#endif

TEST(FaultTranslator, FloatingPointTrapAndUnreadablePage) {
    EXPECT_EQ(MessageOnThread([] {
                  // Floating-point traps are off unless a thread asks for them.
                  feenableexcept(FE_DIVBYZERO);
                  // The floating-point environment is per thread, so enabling the trap affects
                  // only this worker, which ends right after.
                  DivideDoubleByZero();
              }),
              L"Structured exception: The thread attempts to divide a floating point value by a floating point divisor of 0 (zero).");

    // A mapping past the end of its file cannot be read in.
    const tvtest::TempDir dir;
    const auto path = dir.Path() / "short";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The file is one page long but two pages are mapped. Reading at bytes + page touches the
    // second page, which has no file data behind it; this raises SIGBUS, and ClassifySignal maps
    // it to InPageError.
    const long page = sysconf(_SC_PAGESIZE);
    ASSERT_EQ(ftruncate(fd, page), 0);
    void* mapped = mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after the descriptor is closed, so the file needs no open descriptor
    // while it is read.
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto* bytes = static_cast<const volatile char*>(mapped);
    EXPECT_EQ(MessageOnThread([&] { g_sink = ReadAt(bytes + page); }),
              L"Structured exception: The thread tries to access a page that is not present, and the system is unable to "
              L"load the page. For example, this exception might occur if a network connection is lost while running a "
              L"program over a network.");
    munmap(mapped, static_cast<std::size_t>(2 * page));
}

// After InstallInvalidParameterHandler, a write to a pipe whose read end is closed must return -1
// with EPIPE rather than end the process through SIGPIPE's default action.
TEST(FaultTranslator, InvalidParameterHookLetsBrokenPipeWritesFail) {
    platform::fault::InstallInvalidParameterHandler();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

// Only the fresh worker's stack is exhausted. The expected text is the StackOverflow one, so the
// fault must be reported as near the stack's end rather than as a plain access violation.
TEST(FaultTranslator, StackOverflowIsReported) {
    EXPECT_EQ(MessageOnThread([] { Recurse(0); }), L"Structured exception: The thread uses up its stack.");
}

}  // namespace
