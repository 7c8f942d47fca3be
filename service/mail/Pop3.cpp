#include "service/mail/Pop3.h"

#include "common/Files.h"
#include "common/Log.h"
#include "base/Strings.h"
#include "platform/mail/MailError.h"
#include "platform/mail/TraceFile.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/MailExceptions.h"
#include "service/mail/Message.h"

#include <algorithm>

namespace mail = platform::mail;

namespace {

// Message numbers of the interface are signed; 0 and below name no message.
std::uint32_t ToPop3Number(std::int32_t number) {
    return number > 0 ? static_cast<std::uint32_t>(number) : 0;
}

// Identifiers as the database keeps them.
std::wstring UidText(const std::string& uid) {
    std::wstring text = ToWide(uid, CP_UTF8);
    if (text.size() > 259) text.resize(259);
    return text;
}

}  // namespace

Pop3::Pop3() = default;

Pop3::~Pop3() {
    try {
        Disconnect();
        DisableTrace();
    } catch (...) {
        // Ending a session must not throw.
    }
}

void Pop3::Login(const std::wstring& account, const std::wstring& password) {
    account_ = account;
    if (auto done = client_.Login(ToNarrow(account, CP_UTF8), ToNarrow(password, CP_UTF8)); !done) {
        throw PopException(done.GetError(), 38, L"mail");
    }
}

void Pop3::Connect(const std::wstring& server, bool secure) {
    server_ = server;
    const std::string host = ToNarrow(server, CP_UTF8);
    if (!secure) {
        if (auto done = client_.Connect(host, mail::kPop3Port, mail::Security::None, mail::Pop3SessionTimeout()); !done) {
            throw PopException(done.GetError(), 54, L"mail");
        }
        return;
    }
    const auto first = client_.Connect(host, mail::kPop3Port, mail::Security::StartTls, mail::Pop3SessionTimeout());
    if (first) return;
    // Whatever the first failure was, TLS from the first byte on 995 is tried once.
    const std::uint32_t firstCode = first.GetError().code;
    const auto second = client_.Connect(host, mail::kPop3sPort, mail::Security::Implicit, mail::Pop3SessionTimeout());
    if (second) return;
    // When port 995 is simply not there, why STLS failed on 110 says more.
    const std::uint32_t secondCode = second.GetError().code;
    if ((secondCode == mail::kErrorConnectionRefused || secondCode == mail::kErrorTimedOut) &&
        firstCode != mail::kErrorConnectionRefused && firstCode != mail::kErrorTimedOut) {
        throw PopException(first.GetError(), 54, L"mail");
    }
    throw PopException(second.GetError(), 54, L"mail");
}

void Pop3::Disconnect() {
    client_.Disconnect();
}

void Pop3::SelectMailbox(const std::wstring&) {}

void Pop3::UnselectMailbox() {}

std::int32_t Pop3::GetMessageCount() {
    auto count = client_.MessageCount();
    if (!count) throw PopException(count.GetError(), 82, L"mail");
    return static_cast<std::int32_t>(std::min<std::uint32_t>(*count, 0x7FFFFFFF));
}

std::shared_ptr<Message> Pop3::GetMessage(std::int32_t number) {
    auto size = client_.MessageSize(ToPop3Number(number));
    if (!size) throw PopException(size.GetError(), 147, L"mail");
    // The text is taken whole whatever LIST said: a server may give the size of another form of
    // the message, and a message cut short would be handled (and deleted) as if it were complete.
    // Only the layer's own limit ends a transfer, and then the message is not taken at all.
    auto text = client_.Retrieve(ToPop3Number(number), *size);
    if (!text) throw PopException(text.GetError(), 154, L"mail");
    return std::make_shared<Message>(std::move(*text), static_cast<std::uint32_t>(number));
}

void Pop3::EnableTrace() {
    const std::wstring path = GetTracePath();
    Log::Instance().SendMsg(L"Tracing to file " + path);
    auto trace = mail::TraceFile::Open(PathFromWide(path));
    if (!trace) throw PopException(trace.GetError(), 175, L"mail");
    if (trace_) trace_->Stop();
    trace_ = *trace;
    client_.SetTrace(trace_);
}

void Pop3::DisableTrace() {
    if (trace_) trace_->Stop();
    trace_.reset();
    client_.SetTrace(nullptr);
}

void Pop3::DeleteMessage(std::int32_t number) {
    if (auto done = client_.Delete(ToPop3Number(number)); !done) throw PopException(done.GetError(), 166, L"mail");
    ++deletions_;
}

void Pop3::MoveMessage(std::int32_t, const std::wstring&) {
    throw Exception(L"Not supported on POP3", 193, L"mail");
}

std::wstring Pop3::GetMessageUid(std::int32_t number) {
    if (const std::wstring* kept = lastUid_.Find(number, client_.ConversationMark())) return *kept;
    auto uid = client_.MessageUid(ToPop3Number(number));
    if (!uid) throw PopException(uid.GetError(), 135, L"mail");
    std::wstring text = UidText(*uid);
    lastUid_.Keep(number, client_.ConversationMark(), text);
    return text;
}

std::vector<std::pair<std::int32_t, std::wstring>> Pop3::MessageUids() {
    auto uids = client_.MessageUids();
    if (!uids) throw PopException(uids.GetError(), 135, L"mail");
    std::vector<std::pair<std::int32_t, std::wstring>> texts;
    texts.reserve(uids->size());
    for (const auto& [number, uid] : *uids) texts.emplace_back(static_cast<std::int32_t>(number), UidText(uid));
    return texts;
}

bool Pop3::EndConversation() {
    const bool confirmed = client_.Disconnect();
    DisableTrace();
    return confirmed;
}

std::int32_t Pop3::FindFirstNew() {
    auto kept = LastSeenPositions::Instance().Find(LastSeenPositions::Pop3Key(server_, account_));
    if (!kept) return 1;
    if (kept->number < 1 || kept->number > GetMessageCount()) return 1;
    if (GetMessageUid(kept->number) != kept->uid) return 1;
    return kept->number;
}

void Pop3::RememberPosition(std::int32_t number) {
    LastSeenPositions::Instance().Set(LastSeenPositions::Pop3Key(server_, account_),
                                      SeenPosition{GetMessageUid(number), number});
}
