#pragma once
#include "common/rules/RuleOnHeader.h"

#include <string>
#include <string_view>
#include <vector>

// Tests the bare addresses of one address header, one address at a time; the first address that
// decides wins.
class RuleEmailAddress : public RuleOnHeader {
public:
    RuleEmailAddress() : RuleOnHeader(L"ruleemailaddress") {}
    RuleEmailAddress(std::wstring headerField, std::wstring test, std::wstring comparisonText);

    bool Evaluate(std::shared_ptr<Message> message) override;
};

namespace rule_address {
// The addresses of a header value: split at every comma that stands outside a quoted string, a
// comment or angle brackets; empty pieces are dropped, white space stays inside the pieces.
std::vector<std::wstring> SplitAddresses(std::wstring_view header);
}  // namespace rule_address
