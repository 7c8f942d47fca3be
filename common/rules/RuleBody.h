#pragma once
#include "common/rules/IRule.h"
#include "common/KeptElements.h"

#include <string>

// Tests the body text, trimmed, against a comparison text.
class RuleBody : public IRule {
public:
    RuleBody() = default;
    RuleBody(std::wstring test, std::wstring comparisonText);

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;

    const std::wstring& GetComparisonText() const { return comparisontext_; }
    const std::wstring& GetTest() const { return ruletest_; }

private:
    std::wstring comparisontext_;
    std::wstring ruletest_;
    // Fields of which this version knows nothing.
    KeptElements kept_;
};
