/*
 * Tests one header field's value against the comparison text, with both sides lowered so that case
 * is ignored.
 */
#include "common/rules/RuleHeader.h"

#include "base/Exception.h"
#include "common/rules/RuleTests.h"
#include "base/Strings.h"
#include "service/mail/Message.h"

#include <utility>

RuleHeader::RuleHeader(std::wstring headerField, std::wstring test, std::wstring comparisonText)
    : RuleOnHeader(L"ruleheader", std::move(headerField), std::move(test), std::move(comparisonText)) {}

bool RuleHeader::Evaluate(std::shared_ptr<Message> message) {
    const std::wstring value = ToLower(message->GetHeader(GetHeaderField()));
    const auto passed = rule_tests::Apply(GetTest(), value, ToLower(GetComparisonText()));
    // A test that Apply gives no answer for is reported by throwing, never as a failed match.
    if (!passed) throw Exception(L"Unrecognised test", 95, L"rules");
    return *passed;
}
