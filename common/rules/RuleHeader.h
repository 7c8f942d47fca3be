#pragma once
#include "common/rules/RuleOnHeader.h"

#include <string>

// Tests the value of one header field against a comparison text.
class RuleHeader : public RuleOnHeader {
public:
    RuleHeader() : RuleOnHeader(L"ruleheader") {}
    RuleHeader(std::wstring headerField, std::wstring test, std::wstring comparisonText);

    bool Evaluate(std::shared_ptr<Message> message) override;
};
