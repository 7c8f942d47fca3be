#pragma once
#include "common/rules/IRule.h"
#include "common/KeptElements.h"

// Passes every message.
class RuleTrue : public IRule {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;

private:
    // Fields of which this version knows nothing: it has none of its own.
    KeptElements kept_;
};

// Fails every message.
class RuleFalse : public IRule {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;

private:
    // Fields of which this version knows nothing: it has none of its own.
    KeptElements kept_;
};
