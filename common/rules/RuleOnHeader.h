#pragma once
#include "common/rules/IRule.h"
#include "common/KeptElements.h"

#include <string>

// What the rules that test one header field share: the field, the test and the comparison text,
// read from and written to the element that names the rule.
class RuleOnHeader : public IRule {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;

    const std::wstring& GetHeaderField() const { return headerfield_; }
    const std::wstring& GetComparisonText() const { return comparisontext_; }
    const std::wstring& GetTest() const { return ruletest_; }

protected:
    explicit RuleOnHeader(const wchar_t* element) : element_(element) {}
    RuleOnHeader(const wchar_t* element, std::wstring headerField, std::wstring test, std::wstring comparisonText);

private:
    const wchar_t* element_;
    std::wstring headerfield_;
    std::wstring comparisontext_;
    std::wstring ruletest_;
    // Fields of which this version knows nothing.
    KeptElements kept_;
};
