#include "service/accounts/AccountQueue.h"

#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/Event.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "common/Log.h"
#include "common/MD5.h"
#include "common/Password.h"
#include "common/SerialNumber.h"
#include "base/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "platform/mail/MailError.h"
#include "platform/print/Printers.h"
#include "service/mail/MailExceptions.h"
#include "service/mail/MailProtocol.h"
#include "service/mail/Message.h"
#include "service/accounts/PrintedMessageDatabase.h"
#include "service/accounts/QueueWizard.h"

#include <cerrno>
#include <optional>

namespace {
// A log that fails (a full disk) must not end the check: the line still reaches the standard output.
void LogLine(const std::wstring& text) { Log::Write(text); }

// Whether the list holds an action of one of the kinds, nested lists included. Every child runs
// whatever the others do, so such an action always runs.
template <class... Kinds>
bool Holds(const ActionList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::shared_ptr<IObject> child = list.GetAt(i);
        if ((std::dynamic_pointer_cast<Kinds>(child) || ...)) return true;
        const auto nested = std::dynamic_pointer_cast<ActionList>(child);
        if (nested && Holds<Kinds...>(*nested)) return true;
    }
    return false;
}
}  // namespace

void AccountQueue::StartElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"actions") {
        reader.Push(&actions_);
    } else if (name == L"rules") {
        rules_.Reset();
        reader.Push(&rules_);
    } else if (!IsField(name)) {
        kept_.Keep(name, reader);
        return;
    }
    kept_.Known();
}

bool AccountQueue::IsField(const std::wstring& name) const {
    // An account's own element reaches it too when a reader is handed the account before its element.
    for (const wchar_t* field : {L"name", L"server", L"account", L"password", L"securepassword", L"interval", L"secure",
                                 L"pop3queue", L"imapqueue", L"queue"})
        if (name == field) return true;
    return false;
}

bool AccountQueue::ReadCommonField(const std::wstring& name, XMLReader& reader) {
    if (name == L"name") name_ = reader.Value();
    else if (name == L"server") details_.server = reader.Value();
    else if (name == L"account") details_.account = reader.Value();
    else if (name == L"password") details_.password = DecodeLegacyPassword(reader.Value());
    else if (name == L"securepassword") details_.password = UnprotectPassword(reader.Value());
    else if (name == L"interval") interval_ = countdown_ = reader.IntValue();
    else if (name == L"secure") details_.secure = reader.Value() == L"true";
    else return false;
    return true;
}

void AccountQueue::WriteLogin(XMLStream& stream) const {
    stream.WriteElement(L"name", name_);
    stream.WriteElement(L"server", details_.server);
    stream.WriteElement(L"account", details_.account);
    stream.WriteElement(L"securepassword", ProtectPassword(details_.password));
}

void AccountQueue::WriteSchedule(XMLStream& stream) const {
    stream.WriteNumberElement(L"interval", interval_);
    stream.WriteElement(L"secure", details_.secure ? L"true" : L"false");
}

void AccountQueue::WriteActionsAndRules(XMLStream& stream) const {
    actions_.Write(stream);
    rules_.Write(stream);
}

void AccountQueue::TakeOver(const AccountQueue& other) {
    name_ = other.name_;
    details_ = other.details_;
    interval_ = countdown_ = other.interval_;
    for (int i = 0; i < other.actions_.GetCount(); ++i) actions_.Add(other.actions_.GetAt(i));
    for (auto rule = other.rules_.Begin(); rule != other.rules_.End(); ++rule) rules_.Add(*rule);
    rules_.Enabled() = other.rules_.Enabled();
    rules_.Mode() = other.rules_.Mode();
}

void AccountQueue::Tick(bool trace, Config& config) {
    if (--countdown_ <= 0) Process(trace, config);
}

bool AccountQueue::RunWizard(EditParent* parent) { return QueueWizard::Run(*this, parent); }

std::wstring AccountQueue::GetAccountKey() const {
    return MD5HexDigest(ToNarrow(details_.server + details_.account));
}

bool AccountQueue::Process(bool trace, Config& config) {
    // A message counts as handled once its actions have started, so a check while the print server
    // is down would lose every message of an account that prints. Such an account is not checked
    // then: its messages wait on the server, and the next tick tries again.
    if (Holds<PrintBody, PrintAttachments>(actions_)) {
        if (const auto answers = platform::print::CheckServerAnswers(); !answers) {
            // "The print server is not reachable: <server> (<why>)"
            LogLine(ToWide(answers.GetError().text, CP_UTF8) + L". Account " + name_ + L" is checked again in a minute.");
            countdown_ = 1;
            return false;
        }
    }
    // An error ends a check as a stop request does: before its last message, with no message kept.
    CheckEnd end = CheckEnd::Stopped;
    try {
        end = Check(trace, config);
    } catch (const Exception& e) {
        LogLine(e.GetMessage());
    }
    // A kept message is tried again at the next tick, not a whole interval later.
    countdown_ = end == CheckEnd::MessageKept ? 1 : interval_;
    return end == CheckEnd::Finished;
}

// The check of one account: walk the mailbox from the first message not yet examined, record each
// new message before its actions run, run the actions on those the rules accept, and delete on the
// server what the actions asked for.
AccountQueue::CheckEnd AccountQueue::Check(bool trace, Config& config) {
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
    // Its path worked out with the first message and then kept for the check, not found again for
    // each look-up of each message. The file is held from one look-up to the next rather than
    // opened and locked for each, and let go while rules and actions run.
    std::optional<PrintedMessageDatabase> database;
    // Opened with the first message, as an empty mailbox needs no state test.
    std::optional<EventChangeServiceStatus> serviceStatusChange;
    CheckEnd end = CheckEnd::Finished;
    for (std::int32_t i = session->FindFirstNew(); i <= count; ++i) {
        // Remembered before the state test, so after a pause or stop the next check starts at the
        // first message not examined.
        session->RememberPosition(i);
        // A poll: the event is manual-reset and only ever set, and waiting even 1 ms per message
        // costs seconds in a large mailbox.
        if (!serviceStatusChange) serviceStatusChange.emplace();
        const std::uint32_t state = serviceStatusChange->Wait(0);
        if (state == kWaitObject0) {
            end = CheckEnd::Stopped;
            break;
        }
        // Unread (its lock held by another process), a stop could not reach the check: it ends.
        if (state == kWaitFailed) throw Exception(static_cast<std::uint32_t>(errno), TV_HERE);
        if (!database) {
            database.emplace(PathFromWide(GetDatabasePath()));
            database->Hold();
            // Held, and so read, before any message is handled: a file another process holds ends
            // the check here, and one that has lost records says so before they are missed.
            if (const auto damage = database->TakeDamageReport()) LogLine(*damage);
        }

        const std::wstring uid = session->GetMessageUid(i);
        // No record has the key "dummy": this look-up matches on the identifier alone.
        if (database->Find(uid, L"dummy", accountKey)) continue;

        std::shared_ptr<Message> message;
        try {
            message = session->GetMessage(i);
        } catch (const Exception& e) {
            // A message over our size cap, or one the server delivers but that cannot be parsed,
            // fails the same way at every check. Stopping here would stop the account for good;
            // it is logged once, recorded as handled under its identifier, and stays on the
            // server. Any other failure of the session ends the check as usual.
            const bool sessionFailure = dynamic_cast<const PopException*>(&e) || dynamic_cast<const ImapException*>(&e);
            if (sessionFailure && e.GetCode() != platform::mail::kErrorMessageTooLarge) throw;
            LogLine(L"Message " + std::to_wstring(i) + L" of " + std::to_wstring(count) +
                    (sessionFailure ? L" is too large and is left on the server: " : L" cannot be read and is left on the server: ") +
                    e.GetMessage());
            database->Add(uid, uid, accountKey);
            continue;
        }
        message->SetHeader(L"QueueName", name_);
        const std::wstring messageKey = message->GetKey();
        if (database->Find(uid, messageKey, accountKey)) continue;
        // Rules and actions run with the file let go; the record is added on its own. With no rule
        // to run, the record is added before the file is let go: an open, lock and close fewer for
        // every new message.
        const bool rulesRun = rules_.Enabled() && rules_.Begin() != rules_.End();
        if (rulesRun) database->Release();

        bool matched = false;
        try {
            matched = rules_.Evaluate(message);
        } catch (...) {
            // A rule that fails would fail at every check: the message counts as handled.
            database->Add(uid, messageKey, accountKey);
            throw;
        }
        // Recorded before the actions run, so a message is handled at most once.
        database->Add(uid, messageKey, accountKey);
        database->Release();
        if (matched) {
            NextSerialNumber();
            LogLine(L"Processing message " + message->GetHeader(L"Subject") + L" from " + message->GetHeader(L"From"));
            // A deletion is noted only once the delete action has run, after the actions before
            // it: a message whose actions are cut short stays on the server.
            message->OnMarkForDeletion([this, uid, accountKey] { NoteDeletion(uid, accountKey); });
            std::size_t first = 0;
            if (keptAt_ && keptAt_->uid == uid && keptAt_->messageKey == messageKey) {
                first = keptAt_->action;
                LogLine(L"Message " + std::to_wstring(i) + L" of " + std::to_wstring(count) + L" goes on at action " +
                        std::to_wstring(first + 1) + L"; the actions before it ran at an earlier check");
                // What those actions asked of the check still holds.
                if (keptAt_->markedForDeletion) {
                    message->MarkForDeletion();
                    message->MarkRemoved();
                }
                keptAt_.reset();
            }
            std::size_t failed = 0;
            try {
                actions_.RunFrom(first, failed, message, session, config);
            } catch (const Exception& failure) {
                // The list lets only failures of the environment through. The print server, the
                // disk or the program would fail the next messages too: the rest wait on the
                // server for the next check, and the session ends as usual, carrying out the
                // deletions of the messages before.
                if (failure.GetKind() != platform::FailureKind::Environment) throw;
                database->Hold();
                const bool markedForDeletion = message->IsMarkedForDeletion();
                if (KeepMessage(*session, *message, i, count, failure, *database, uid, messageKey, accountKey)) {
                    keptAt_ = KeptAt{uid, messageKey, failed, markedForDeletion};
                }
                end = CheckEnd::MessageKept;
                break;
            }
        } else {
            LogLine(L"Message skipped, rules not matched " + std::to_wstring(i) + L" of " + std::to_wstring(count));
        }
        database->Hold();
        FinishMessage(*session, *message, i, *database, uid, accountKey);
    }
    if (end != CheckEnd::MessageKept) LogLine(L"Finished");
    if (!database) database.emplace();
    EndSession(session, *database, accountKey);
    return end;
}

bool AccountQueue::KeepMessage(MailProtocol& session, Message& message, int index, int count, const Exception& failure,
                               PrintedMessageDatabase& database, const std::wstring& uid, const std::wstring& messageKey,
                               const std::wstring& accountKey) const {
    const std::wstring which = L"Message " + std::to_wstring(index) + L" of " + std::to_wstring(count);
    // A move made before the failure took the message out of the mailbox already (IMAP copies at
    // once); it is finished as usual, and the actions after the move are not run again.
    if (message.IsRemoved() && !message.IsMarkedForDeletion()) {
        LogLine(which + L" was moved before an action failed; it is not handled again: " + failure.GetMessage());
        FinishMessage(session, message, index, database, uid, accountKey);
        return false;
    }
    try {
        if (message.IsMarkedForDeletion()) ForgetDeletion(uid, accountKey);
        database.Forget(uid, messageKey, accountKey);
    } catch (const Exception& e) {
        LogLine(which + L" is not handled again, as its record or its deletion could not be taken back (" +
                e.GetMessage() + L") after an action failed: " + failure.GetMessage());
        return false;
    }
    LogLine(which + L" stays on the server and is handled again at the next check: " + failure.GetMessage());
    return true;
}

void AccountQueue::EndSession(std::shared_ptr<MailProtocol>& session, PrintedMessageDatabase&,
                              const std::wstring&) const {
    session.reset();
}
