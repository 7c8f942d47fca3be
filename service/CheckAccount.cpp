// The check of one account: walk the mailbox from the first message not yet examined, record each
// new message before anything else happens to it, run the actions on those the rules accept, and
// delete on the server what the actions asked for.
#include "common/Event.h"
#include "common/Exception.h"
#include "common/Log.h"
#include "common/SerialNumber.h"
#include "service/AccountQueue.h"
#include "service/IMAPQueue.h"
#include "service/Imap.h"
#include "service/MailExceptions.h"
#include "service/Message.h"
#include "service/Pop3.h"
#include "service/Pop3Queue.h"
#include "service/PrintedMessageDatabase.h"

#include <optional>

namespace {
void LogLine(const std::wstring& text) { Log::Instance().SendMsg(text); }
}  // namespace

void AccountQueue::Process(bool trace, Config& config) {
    try {
        Check(trace, config);
    } catch (const Exception& e) {
        LogLine(e.GetMessage());
    }
    countdown_ = interval_;
}

void AccountQueue::Check(bool trace, Config& config) {
    const std::wstring accountKey = GetAccountKey();
    LogLine(L"Connecting to account " + name_ + L" on server " + details_.server);
    std::shared_ptr<MailProtocol> session = NewSession();
    if (trace) session->EnableTrace();
    session->Connect(details_.server, details_.secure);
    LogLine(L"Logging in to server");
    session->Login(details_.account, details_.password);
    session->SelectMailbox(MailboxToCheck());
    LogLine(L"Retrieving messages");

    const std::int32_t count = session->GetMessageCount();
    PrintedMessageDatabase database;
    // Opened with the first message, as an empty mailbox needs no state test.
    std::optional<EventChangeServiceStatus> serviceStatusChange;
    for (std::int32_t i = session->FindFirstNew(); i <= count; ++i) {
        // Remembered before the state test, so after a pause or stop the next check starts at the
        // first message not examined.
        session->RememberPosition(i);
        // A poll: the event is manual-reset and only ever set, and waiting even 1 ms per message
        // costs seconds in a large mailbox.
        if (!serviceStatusChange) serviceStatusChange.emplace();
        if (serviceStatusChange->Wait(0) == kWaitObject0) break;

        const std::wstring uid = session->GetMessageUid(i);
        // No record has the key "dummy": this look-up matches on the identifier alone.
        if (database.Find(uid, L"dummy", accountKey)) continue;

        std::shared_ptr<Message> message;
        try {
            message = session->GetMessage(i);
        } catch (const PopException&) {
            throw;
        } catch (const ImapException&) {
            throw;
        } catch (const Exception& e) {
            // The server delivered it but it cannot be parsed. Stopping the check here would stop
            // every later check at the same message; it stays on the server and is tried again
            // in the next run of the service.
            LogLine(L"Message " + std::to_wstring(i) + L" of " + std::to_wstring(count) +
                    L" cannot be read and is skipped: " + e.GetMessage());
            continue;
        }
        message->SetHeader(L"QueueName", name_);
        const std::wstring messageKey = message->GetKey();
        if (database.Find(uid, messageKey, accountKey)) continue;
        // Recorded before rules and actions run, so a message is handled at most once.
        database.Add(uid, messageKey, accountKey);

        if (rules_.Evaluate(message)) {
            NextSerialNumber();
            LogLine(L"Processing message " + message->GetHeader(L"Subject") + L" from " + message->GetHeader(L"From"));
            actions_.Run(message, session, config);
        } else {
            LogLine(L"Message skipped, rules not matched " + std::to_wstring(i) + L" of " + std::to_wstring(count));
        }
        FinishMessage(*session, *message, i, database, uid, accountKey);
    }
    LogLine(L"Finished");
    // Ending the conversation carries out the deletions and the removal half of the moves.
    session.reset();
}

std::shared_ptr<MailProtocol> Pop3Queue::NewSession() const { return std::make_shared<Pop3>(); }

void Pop3Queue::FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                              const std::wstring& uid, const std::wstring& accountKey) const {
    if (!message.IsMarkedForDeletion()) return;
    LogLine(L"Deleting message");
    session.DeleteMessage(index);
    database.MarkDeleted(uid, accountKey);
}

std::shared_ptr<MailProtocol> IMAPQueue::NewSession() const { return std::make_shared<Imap>(); }

void IMAPQueue::FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                              const std::wstring& uid, const std::wstring& accountKey) const {
    if (message.IsMarkedForDeletion()) {
        LogLine(L"Deleting message");
        session.DeleteMessage(index);
    }
    // A deleted or moved message has left the mailbox.
    if (message.IsRemoved()) database.MarkDeleted(uid, accountKey);
}
