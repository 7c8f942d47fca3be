#include "service/accounts/Pop3Queue.h"

#include "base/CheckedCast.h"
#include "common/Log.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/accounts/MailQueue.h"
#include "service/mail/Message.h"
#include "service/accounts/PendingDeletions.h"
#include "service/mail/Pop3.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include <algorithm>

Pop3Queue::Pop3Queue(const MailQueue& legacy) { TakeOver(legacy); }

void Pop3Queue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"pop3queue") reader.Pop();
    else ReadCommonField(name, reader);
}

void Pop3Queue::Write(XMLStream& stream) const {
    stream.OpenElement(L"pop3queue", Kept());
    WriteLogin(stream);
    WriteSchedule(stream);
    WriteActionsAndRules(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> Pop3Queue::Create() const { return std::make_shared<Pop3Queue>(); }

std::shared_ptr<MailProtocol> Pop3Queue::NewSession() const { return std::make_shared<Pop3>(); }

void Pop3Queue::NoteDeletion(const std::wstring& uid, const std::wstring& accountKey) const {
    PendingDeletions().Add(accountKey, uid);
}

void Pop3Queue::ForgetDeletion(const std::wstring& uid, const std::wstring& accountKey) const {
    PendingDeletions().Remove(accountKey, {uid});
}

// The record is marked deleted only once the server has confirmed the end of the session (see
// EndSession); until then the deletion waits in the pending list, where NoteDeletion put it when
// the delete action ran.
void Pop3Queue::FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase&,
                              const std::wstring&, const std::wstring&) const {
    if (!message.IsMarkedForDeletion()) return;
    Log::Write(L"Deleting message");
    session.DeleteMessage(index);
}

void Pop3Queue::EndSession(std::shared_ptr<MailProtocol>& session, PrintedMessageDatabase& database,
                           const std::wstring& accountKey) const {
    auto pop3 = CheckedCast<Pop3>(session, TV_HERE);
    PendingDeletions pending;
    const std::vector<std::wstring> uids = pending.For(accountKey);
    // Deletions left over from a session that never ended cleanly. Messages deleted in this
    // session are not listed by the server any more; one that is gone already needs nothing.
    if (uids.size() > pop3->DeletionCount()) {
        for (const auto& [number, uid] : pop3->MessageUids()) {
            if (std::find(uids.begin(), uids.end(), uid) == uids.end()) continue;
            Log::Write(L"Deleting message");
            pop3->DeleteMessage(number);
        }
    }
    // The server carries the deletions out at QUIT: the list that remembers them goes to the disk first.
    if (!uids.empty()) pending.Sync();
    session.reset();
    if (!pop3->EndConversation()) {
        if (!uids.empty()) {
            Log::Write(L"The server did not confirm the end of the session; its deletions are made again "
                       L"at the next check");
        }
        return;
    }
    for (const std::wstring& uid : uids) {
        if (database.Find(uid, L"dummy", accountKey)) database.MarkDeleted(uid, accountKey);
    }
    pending.Remove(accountKey, uids);
}
