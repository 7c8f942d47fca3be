/*
 * Implements the IMAP account kind. It reads and writes its element with the mailbox beside the
 * common fields, and it creates an Imap session for the check. For each message, it finishes the
 * work by deleting the message on the server when it is marked and recording it as deleted when it
 * has left the mailbox.
 */
#include "service/accounts/IMAPQueue.h"

#include "common/Log.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/mail/Imap.h"
#include "service/accounts/MailQueue.h"
#include "service/mail/Message.h"
#include "service/accounts/PrintedMessageDatabase.h"

IMAPQueue::IMAPQueue(const MailQueue& legacy) { TakeOver(legacy); }

void IMAPQueue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"imapqueue") reader.Pop();
    else if (name == L"mailbox") mailbox_ = reader.Value();
    else ReadCommonField(name, reader);
}

bool IMAPQueue::IsField(const std::wstring& name) const { return name == L"mailbox" || AccountQueue::IsField(name); }

void IMAPQueue::Write(XMLStream& stream) const {
    stream.OpenElement(L"imapqueue", Kept());
    WriteLogin(stream);
    WriteSchedule(stream);
    stream.WriteElement(L"mailbox", mailbox_);
    WriteActionsAndRules(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> IMAPQueue::Create() const { return std::make_shared<IMAPQueue>(); }

std::shared_ptr<MailProtocol> IMAPQueue::NewSession() const { return std::make_shared<Imap>(); }

void IMAPQueue::FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                              const std::wstring& uid, const std::wstring& accountKey) const {
    if (message.IsMarkedForDeletion()) {
        Log::Write(L"Deleting message");
        // The deletion uses the message's index in this session.
        session.DeleteMessage(index);
    }
    // A deleted or moved message has left the mailbox.
    if (message.IsRemoved()) database.MarkDeleted(uid, accountKey);
}
