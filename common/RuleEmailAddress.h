#pragma once
#include "common/IRule.h"

#include <string>
#include <string_view>
#include <vector>

// Tests the bare addresses of one address header, one address at a time; the first address that
// decides wins.
class RuleEmailAddress : public IRule {
public:
    RuleEmailAddress() = default;
    RuleEmailAddress(std::wstring headerField, std::wstring test, std::wstring comparisonText);

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;

    const std::wstring& GetHeaderField() const { return headerfield_; }
    const std::wstring& GetComparisonText() const { return comparisontext_; }
    const std::wstring& GetTest() const { return ruletest_; }

private:
    std::wstring headerfield_;
    std::wstring comparisontext_;
    std::wstring ruletest_;
};

namespace rule_address {
// The addresses of a header value: split at every comma that stands outside a quoted string, a
// comment or angle brackets; empty pieces are dropped, white space stays inside the pieces.
std::vector<std::wstring> SplitAddresses(std::wstring_view header);
}  // namespace rule_address
