/*
 * Reads and writes the legacy account element, with its protocol number placed among the common
 * fields. Tick, Process, RunWizard and NewSession all throw through NotInUse, because loading
 * converts this kind into a Pop3Queue or an IMAPQueue.
 */
#include "service/accounts/MailQueue.h"

#include "base/Exception.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

namespace {
// Being [[noreturn]] lets the non-void overrides below end without a return statement.
[[noreturn]] void NotInUse() { throw Exception(L"Legacy code, not in use."); }
}  // namespace

void MailQueue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"queue") reader.Pop();
    else if (name == L"protocol") protocol_ = reader.IntValue();
    else ReadCommonField(name, reader);
}

bool MailQueue::IsField(const std::wstring& name) const { return name == L"protocol" || AccountQueue::IsField(name); }

void MailQueue::Write(XMLStream& stream) const {
    stream.OpenElement(L"queue", Kept());
    WriteLogin(stream);
    stream.WriteNumberElement(L"protocol", protocol_);
    WriteSchedule(stream);
    WriteActionsAndRules(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> MailQueue::Create() const { return std::make_shared<MailQueue>(); }
void MailQueue::Tick(bool, Config&) { NotInUse(); }
bool MailQueue::Process(bool, Config&) { NotInUse(); }
bool MailQueue::RunWizard(EditParent*) { NotInUse(); }
std::shared_ptr<MailProtocol> MailQueue::NewSession() const { NotInUse(); }
