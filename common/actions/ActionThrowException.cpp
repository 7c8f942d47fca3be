#include "common/actions/ActionThrowException.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "platform/fault/FaultTranslator.h"

namespace {
volatile int g_zero = 0;

// A real processor fault, not undefined behaviour the sanitizer would stop first. The dividend is read
// from memory too: clang, knowing it is 1, replaces the division by a select that never faults.
__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero(int value) {
    volatile int dividend = value;
    return dividend / g_zero;
}
}  // namespace

void ThrowException::StartElement(const std::wstring& name, XMLReader& reader) { kept_.Keep(name, reader); }

void ThrowException::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"throwexception") reader.Pop();
}

void ThrowException::Write(XMLStream& stream) const {
    stream.OpenElement(L"throwexception", &kept_);
    stream.CloseElement();
}

std::shared_ptr<IObject> ThrowException::Create() const { return std::make_shared<ThrowException>(); }

std::shared_ptr<IAction> ThrowException::Clone() const {
    auto copy = std::make_shared<ThrowException>();
    copy->kept_ = kept_;
    return copy;
}

std::wstring ThrowException::GetName(bool) const { return L"Throw Exception"; }

void ThrowException::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) {
    // The translator turns the fault into the Exception the action list logs, whichever thread runs it.
    platform::fault::ThreadFaultTranslator translator;
    volatile int result = DivideByZero(1);
    (void)result;
}
