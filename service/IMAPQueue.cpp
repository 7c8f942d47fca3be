/*
 * IMAP form of an account queue: the imapqueue element with the common fields plus the mailbox to
 * check.
 */
#include "service/IMAPQueue.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/MailQueue.h"

IMAPQueue::IMAPQueue(const MailQueue& legacy) { TakeOver(legacy); }

void IMAPQueue::EndElement(const std::wstring& name, XMLReader& reader) {
    // The closing imapqueue element hands the reader back to the enclosing handler.
    if (name == L"imapqueue") reader.Pop();
    else if (name == L"mailbox") mailbox_ = reader.Value();
    else ReadCommonField(name, reader);
}

void IMAPQueue::Write(XMLStream& stream) const {
    stream.OpenElement(L"imapqueue");
    WriteLogin(stream);
    WriteSchedule(stream);
    stream.WriteElement(L"mailbox", mailbox_);
    WriteActionsAndRules(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> IMAPQueue::Create() const { return std::make_shared<IMAPQueue>(); }
