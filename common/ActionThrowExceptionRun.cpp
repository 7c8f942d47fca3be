#include "common/ActionThrowException.h"
#include "platform/fault/FaultTranslator.h"

namespace {
volatile int g_zero = 0;

// A real processor fault, not undefined behaviour the sanitizer would stop first.
__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero(int value) { return value / g_zero; }
}  // namespace

void ThrowException::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) {
    // The translator turns the fault into the Exception the action list logs, whichever thread runs it.
    platform::fault::ThreadFaultTranslator translator;
    volatile int result = DivideByZero(1);
    (void)result;
}
