/*
 * POP3 form of an account queue. It reads and writes the pop3queue element with only the common
 * fields, opens Pop3 sessions, and after each message applies a deletion the actions asked for.
 * The deletion is sent to the session, and the message's record is marked deleted at the same
 * time.
 */
#include "service/Pop3Queue.h"

#include "common/Log.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/MailQueue.h"
#include "service/Message.h"
#include "service/Pop3.h"
#include "service/PrintedMessageDatabase.h"

Pop3Queue::Pop3Queue(const MailQueue& legacy) { TakeOver(legacy); }

void Pop3Queue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"pop3queue") reader.Pop();
    else ReadCommonField(name, reader);
}

void Pop3Queue::Write(XMLStream& stream) const {
    stream.OpenElement(L"pop3queue");
    WriteLogin(stream);
    WriteSchedule(stream);
    WriteActionsAndRules(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> Pop3Queue::Create() const { return std::make_shared<Pop3Queue>(); }

std::shared_ptr<MailProtocol> Pop3Queue::NewSession() const { return std::make_shared<Pop3>(); }

void Pop3Queue::FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                              const std::wstring& uid, const std::wstring& accountKey) const {
    // A message that is not marked stays on the server, and its record stays as it is.
    if (!message.IsMarkedForDeletion()) return;
    Log::Instance().SendMsg(L"Deleting message");
    session.DeleteMessage(index);
    // The record is marked now, though the server removes the message only when the session ends.
    database.MarkDeleted(uid, accountKey);
}
