#pragma once
#include "common/IEventHandler.h"
#include "common/KeptElements.h"
#include "service/accounts/IQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Config;

// The accounts, in the file's order, which is also the order of every check.
class Queues : public IEventHandler {
public:
    using QueueList = std::vector<std::shared_ptr<IQueue>>;

    Queues() = default;
    Queues(const Queues&) = delete;
    Queues& operator=(const Queues&) = delete;

    void Add(std::shared_ptr<IQueue> queue) { queues_.push_back(std::move(queue)); }
    void Clear() {
        queues_.clear();
        kept_.Clear();
    }

    // Checks every account now; the names of the accounts whose check did not go through to the end
    // (IQueue::Process), in order.
    std::vector<std::wstring> CheckNow(bool trace, Config& config);
    // The one-minute tick: every account counts down, and every 60th tick the database of handled
    // messages is compacted.
    void Tick(bool trace, Config& config);
    // Replaces every legacy account, in place, by its modern form.
    void ConvertLegacyQueues();

    int GetCount() const { return static_cast<int>(queues_.size()); }
    // Out-of-range indexes throw std::out_of_range.
    std::shared_ptr<IQueue>& GetQueue(int index);
    void Remove(int index);

    // Takes the other list's accounts; the minute counter stays this object's.
    void TakeQueuesFrom(Queues& other) {
        queues_ = std::move(other.queues_);
        kept_ = std::move(other.kept_);
    }

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;

private:
    QueueList queues_;
    // Accounts of kinds this version does not know.
    KeptElements kept_;
    std::int32_t minuteCounter_ = 0;
};
