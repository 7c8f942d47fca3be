/*
 * Keeps the account list that is read from and written to the queues XML element. Each known child
 * element creates an account that the reader then fills, and unknown ones are kept for writing
 * back. CheckNow and Tick visit the accounts in list order, and every 60th Tick also compacts the
 * handled-messages database.
 */
#include "service/accounts/Queues.h"

#include "common/Log.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/MailQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include <stdexcept>

namespace {
// Ticks between compactions.
constexpr std::int32_t kTicksPerCompaction = 60;

// A valid index lies in [0, size). For example, -1 or size itself throws std::out_of_range.
std::size_t Checked(int index, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) >= size) throw std::out_of_range("account index out of range");
    return static_cast<std::size_t>(index);
}
}  // namespace

std::vector<std::wstring> Queues::CheckNow(bool trace, Config& config) {
    std::vector<std::wstring> unfinished;
    for (auto& queue : queues_) {
        if (!queue->Process(trace, config)) unfinished.push_back(queue->GetAccountName());
    }
    return unfinished;
}

void Queues::Tick(bool trace, Config& config) {
    for (auto& queue : queues_) queue->Tick(trace, config);
    // The counter is reset after each compaction, so ticks 60, 120 and so on compact.
    if (++minuteCounter_ >= kTicksPerCompaction) {
        Log::Instance().SendMsg(L"Compacting database");
        // The database is not held, so the file is opened and locked for this call alone.
        PrintedMessageDatabase().CompactDatabase();
        minuteCounter_ = 0;
    }
}

void Queues::ConvertLegacyQueues() {
    for (auto& queue : queues_) {
        // Only plain MailQueue entries are legacy, and each replacement is built from the legacy
        // object before that object is dropped.
        if (auto legacy = std::dynamic_pointer_cast<MailQueue>(queue)) {
            if (legacy->IsImap()) queue = std::make_shared<IMAPQueue>(*legacy);
            else queue = std::make_shared<Pop3Queue>(*legacy);
        }
    }
}

std::shared_ptr<IQueue>& Queues::GetQueue(int index) { return queues_[Checked(index, queues_.size())]; }

void Queues::Remove(int index) {
    queues_.erase(queues_.begin() + static_cast<std::ptrdiff_t>(Checked(index, queues_.size())));
}

void Queues::StartElement(const std::wstring& name, XMLReader& reader) {
    std::shared_ptr<IQueue> queue;
    if (name == L"pop3queue") queue = std::make_shared<Pop3Queue>();
    else if (name == L"imapqueue") queue = std::make_shared<IMAPQueue>();
    else if (name == L"queue") queue = std::make_shared<MailQueue>();
    // Unknown names go to kept_, which Write passes along so they are written out again.
    if (!queue) {
        kept_.Keep(name, reader);
        return;
    }
    kept_.Known();
    Add(queue);
    reader.Push(queue.get());
}

void Queues::EndElement(const std::wstring& name, XMLReader& reader) {
    // Only the closing queues element pops this handler from the reader.
    if (name == L"queues") reader.Pop();
}

void Queues::Write(XMLStream& stream) const {
    stream.OpenElement(L"queues", &kept_);
    for (const auto& queue : queues_) queue->Write(stream);
    stream.CloseElement();
}
