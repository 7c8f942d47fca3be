/*
 * Shared part of the POP3 and IMAP queues. During loading, StartElement hands the actions and
 * rules elements to their own handlers, and each queue's EndElement passes its scalar fields to
 * ReadCommonField. When saving, a queue writes its element from WriteLogin, WriteSchedule and
 * WriteActionsAndRules. Tick counts down and runs Process when the count reaches zero.
 */
#include "service/AccountQueue.h"

#include "common/MD5.h"
#include "common/Password.h"
#include "common/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/QueueWizard.h"

void AccountQueue::StartElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"actions") {
        reader.Push(&actions_);
    } else if (name == L"rules") {
        // Cleared so that a loaded rule list replaces the current one instead of adding to it.
        rules_.Clear();
        reader.Push(&rules_);
    }
}

bool AccountQueue::ReadCommonField(const std::wstring& name, XMLReader& reader) {
    // Returns false for names it does not know, so a caller can handle its own fields.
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
    // Actions and rules are appended, not replaced. The result equals the source only on an empty
    // queue, as in the constructors that take a legacy queue.
    for (int i = 0; i < other.actions_.GetCount(); ++i) actions_.Add(other.actions_.GetAt(i));
    for (auto rule = other.rules_.Begin(); rule != other.rules_.End(); ++rule) rules_.Add(*rule);
    rules_.Enabled() = other.rules_.Enabled();
    rules_.Mode() = other.rules_.Mode();
}

void AccountQueue::Tick(bool trace, Config& config) {
    // With an interval of 3, the countdown goes 3, 2, 1, 0, and Process runs on the third tick,
    // which resets the countdown. An interval of 0 or less runs Process on every tick.
    if (--countdown_ <= 0) Process(trace, config);
}

bool AccountQueue::RunWizard(EditParent* parent) { return QueueWizard::Run(*this, parent); }

std::wstring AccountQueue::GetAccountKey() const {
    // Two queues on the same server and account get the same key, and so share their records of
    // messages already handled.
    return MD5HexDigest(ToNarrow(details_.server + details_.account));
}
