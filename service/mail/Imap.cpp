/*
 * Carries out the mail-service operations for IMAP on one platform ImapClient, converting wide
 * text to UTF-8 and turning each failed client result into an ImapException with a fixed code and
 * source "mail". The selected mailbox (selected_, mailbox_) is shared state: GetMessageUid,
 * GetInboxUid and PositionKey read it, and SelectMailbox and UnselectMailbox change it. Message
 * identifiers are built from UID validity and UID and kept in lastUid_. The last examined message
 * of each server, account and mailbox goes to the process-wide LastSeenPositions, where
 * FindFirstNew later looks it up.
 */
#include "service/mail/Imap.h"

#include "common/Files.h"
#include "common/Log.h"
#include "base/Strings.h"
#include "platform/mail/MailError.h"
#include "platform/mail/TraceFile.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/MailExceptions.h"
#include "service/mail/Message.h"

#include <charconv>
#include <cstdio>

namespace mail = platform::mail;

namespace {

// -3 and 0 both become 0.
std::uint32_t ToImapNumber(std::int32_t number) {
    return number > 0 ? static_cast<std::uint32_t>(number) : 0;
}

// FNV-1a of the mailbox name: a short, stable tag that keeps the identifiers of different
// mailboxes apart even when their UID validities happen to be equal.
std::wstring MailboxTag(const std::wstring& mailbox) {
    std::uint32_t hash = 2166136261u;
    // The hash runs over the UTF-8 bytes; text holds the eight hexadecimal digits and the
    // terminator.
    for (unsigned char c : ToNarrow(mailbox, CP_UTF8)) {
        hash ^= c;
        hash *= 16777619u;
    }
    wchar_t text[9];
    std::swprintf(text, 9, L"%08x", static_cast<unsigned>(hash));
    return text;
}

}  // namespace

Imap::Imap() = default;

Imap::~Imap() {
    try {
        // Unselecting comes before disconnecting because CLOSE is a request on the open
        // connection.
        UnselectMailbox();
        Disconnect();
        DisableTrace();
    } catch (...) {
        // Ending a session must not throw.
    }
}

void Imap::Login(const std::wstring& account, const std::wstring& password) {
    // Kept before the attempt, so PositionKey uses this account even when the login fails.
    account_ = account;
    if (auto done = client_.Login(ToNarrow(account, CP_UTF8), ToNarrow(password, CP_UTF8)); !done) {
        throw ImapException(done.GetError(), 262, L"mail");
    }
}

void Imap::Connect(const std::wstring& server, bool secure) {
    server_ = server;
    if (auto done = client_.Connect(ToNarrow(server, CP_UTF8), secure ? mail::kImapsPort : mail::kImapPort,
                                    secure ? mail::Security::Implicit : mail::Security::None, mail::ImapSessionTimeout());
        !done) {
        throw ImapException(done.GetError(), 229, L"mail");
    }
}

void Imap::Disconnect() {
    selected_ = false;
    client_.Disconnect();
}

void Imap::SelectMailbox(const std::wstring& mailbox) {
    // Cleared first so that a failed select leaves no mailbox selected, and PositionKey falls back
    // to the account's inbox key.
    selected_ = false;
    mailbox_.clear();
    if (auto done = client_.Select(ToNarrow(mailbox, CP_UTF8)); !done) {
        throw ImapException(done.GetError(), 237, L"mail");
    }
    selected_ = true;
    mailbox_ = mailbox;
}

void Imap::UnselectMailbox() {
    if (!selected_) return;
    // Cleared before CLOSE, so a second call, such as the destructor's, sends nothing.
    selected_ = false;
    try {
        if (!client_.Close()) Log::Instance().SendMsg(L"Error unselecting imap mailbox");
    } catch (...) {
        // Runs in the destructor, which must not throw.
    }
}

std::int32_t Imap::GetMessageCount() {
    auto count = client_.MessageCount();
    if (!count) throw ImapException(count.GetError(), 271, L"mail");
    // Capped so that the cast stays positive: 3000000000 messages report 2147483647.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(*count, 0x7FFFFFFF));
}

std::shared_ptr<Message> Imap::GetMessage(std::int32_t number) {
    auto text = client_.FetchMessage(ToImapNumber(number));
    if (!text) throw ImapException(text.GetError(), 326, L"mail");
    return std::make_shared<Message>(std::move(*text), static_cast<std::uint32_t>(number));
}

void Imap::EnableTrace() {
    const std::wstring path = GetTracePath();
    Log::Instance().SendMsg(L"Tracing to file " + path);
    // The new file is opened before the old trace stops, so a failure to open keeps the old trace
    // running.
    auto trace = mail::TraceFile::Open(PathFromWide(path));
    if (!trace) throw ImapException(trace.GetError(), 357, L"mail");
    if (trace_) trace_->Stop();
    trace_ = *trace;
    client_.SetTrace(trace_);
}

void Imap::DisableTrace() {
    if (trace_) trace_->Stop();
    trace_.reset();
    client_.SetTrace(nullptr);
}

void Imap::DeleteMessage(std::int32_t number) {
    if (auto done = client_.MarkDeleted(ToImapNumber(number)); !done) throw ImapException(done.GetError(), 340, L"mail");
}

void Imap::MoveMessage(std::int32_t number, const std::wstring& mailbox) {
    // A copy and its deletion are two requests: a kill between them leaves the message in both
    // mailboxes. A server offering MOVE does both in one.
    auto offered = client_.OffersMove();
    if (!offered) throw ImapException(offered.GetError(), 438, L"mail");
    if (*offered) {
        if (auto done = client_.Move(ToImapNumber(number), ToNarrow(mailbox, CP_UTF8)); !done) {
            throw ImapException(done.GetError(), 438, L"mail");
        }
        return;
    }
    if (auto done = client_.Copy(ToImapNumber(number), ToNarrow(mailbox, CP_UTF8)); !done) {
        throw ImapException(done.GetError(), 438, L"mail");
    }
    DeleteMessage(number);
}

std::wstring Imap::GetMessageUid(std::int32_t number) {
    // Looks for an identifier kept for this number under the client's current conversation mark,
    // which spares the UID request.
    if (const std::wstring* kept = lastUid_.Find(number, client_.ConversationMark())) return *kept;
    auto uid = client_.MessageUid(ToImapNumber(number));
    if (!uid) throw ImapException(uid.GetError(), 382, L"mail");
    std::wstring text;
    if (!selected_ || IsInboxName(mailbox_)) {
        // UID 42 in INBOX with validity 7 gives "7_42"; in another mailbox with validity 5 it
        // gives "<tag>.5_42".
        text = GetInboxUid() + L"_" + std::to_wstring(*uid);
    } else {
        auto validity = client_.UidValidity(ToNarrow(mailbox_, CP_UTF8));
        if (!validity) throw ImapException(validity.GetError(), 382, L"mail");
        text = MailboxTag(mailbox_) + L"." + std::to_wstring(*validity) + L"_" + std::to_wstring(*uid);
    }
    lastUid_.Keep(number, client_.ConversationMark(), text);
    return text;
}

std::wstring Imap::GetInboxUid() {
    // The selected mailbox's validity came with SELECT; the name "INBOX" is matched without case.
    const std::string inbox = selected_ && IsInboxName(mailbox_) ? ToNarrow(mailbox_, CP_UTF8) : "INBOX";
    auto validity = client_.UidValidity(inbox);
    if (!validity) throw ImapException(validity.GetError(), 371, L"mail");
    return std::to_wstring(*validity);
}

std::wstring Imap::PositionKey() const {
    return LastSeenPositions::ImapKey(server_, account_, selected_ ? mailbox_ : std::wstring());
}

std::int32_t Imap::FindFirstNew() {
    auto kept = LastSeenPositions::Instance().Find(PositionKey());
    if (!kept) return 1;
    std::string uidText = ToNarrow(kept->uid, CP_UTF8);
    // Only the text after the first "_" is the bare UID: "7_42" gives 42.
    if (auto underscore = uidText.find('_'); underscore != std::string::npos) uidText.erase(0, underscore + 1);
    std::uint32_t uid = 0;
    auto [end, error] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
    // Text that is not one whole positive number starts again from message 1.
    if (error != std::errc() || end != uidText.data() + uidText.size() || uid == 0) return 1;
    auto found = client_.SearchUid(uid);
    // The search must find exactly one message whose number fits in int32. That number is the
    // remembered message's current place, and it is returned.
    if (!found || found->size() != 1 || (*found)[0] == 0 || (*found)[0] > 0x7FFFFFFF) return 1;
    return static_cast<std::int32_t>((*found)[0]);
}

void Imap::RememberPosition(std::int32_t number) {
    // GetMessageUid may throw, and then nothing is stored.
    LastSeenPositions::Instance().Set(PositionKey(), SeenPosition{GetMessageUid(number), number});
}

std::vector<std::wstring> Imap::ListMailboxes() {
    auto names = client_.ListTopLevel();
    if (!names) throw ImapException(names.GetError(), 409, L"mail");
    // An empty list is reported as an error rather than returned.
    if (names->empty()) throw ImapException(mail::MailError(mail::kErrorNoMoreMailboxes), 409, L"mail");
    std::vector<std::wstring> result;
    result.reserve(names->size());
    for (const auto& name : *names) result.push_back(ToWide(name, CP_UTF8));
    return result;
}

void Imap::Cancel() {
    client_.Cancel();
}
