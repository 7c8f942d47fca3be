/*
 * Declares a rule holding a header name, a test name and a comparison text, filled from XML or by
 * the constructor and read back through the getters.
 */
#pragma once
#include "common/IRule.h"

#include <string>

// Tests the value of one header field against a comparison text.
class RuleHeader : public IRule {
public:
    // The fields stay empty until EndElement fills them from the configuration.
    RuleHeader() = default;
    RuleHeader(std::wstring headerField, std::wstring test, std::wstring comparisonText);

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
