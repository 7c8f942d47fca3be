#pragma once
#include "common/rules/IRule.h"
#include "common/KeptElements.h"
#include "common/rules/RuleBody.h"
#include "common/rules/RuleConstant.h"
#include "common/rules/RuleEmailAddress.h"
#include "common/rules/RuleHeader.h"

#include <cstdint>
#include <memory>
#include <vector>

// The rules of one account: every rule must pass ("all", mode 0) or one suffices ("any"); while
// disabled every message passes.
class Rules : public IRule {
public:
    using RuleList = std::vector<std::shared_ptr<IRule>>;

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;

    // The account wizard binds its controls to these two.
    bool& Enabled() { return enabled_; }
    std::int32_t& Mode() { return mode_; }
    bool Enabled() const { return enabled_; }
    std::int32_t Mode() const { return mode_; }

    RuleList::const_iterator Begin() const { return rules_.begin(); }
    RuleList::const_iterator End() const { return rules_.end(); }
    // Removes every rule; what was kept from the file stays, to be written back.
    void Clear() { rules_.clear(); }
    // Before the rules are read again: no rules, nothing kept.
    void Reset() {
        rules_.clear();
        kept_.Clear();
    }
    void Add(std::shared_ptr<IRule> rule) { rules_.push_back(std::move(rule)); }

private:
    bool enabled_ = false;
    std::int32_t mode_ = 0;
    RuleList rules_;
    // Rules of kinds, and settings, of which this version knows nothing.
    KeptElements kept_;
};
