/*
 * Declares two rules with a fixed outcome. Each is stored in the configuration as one empty
 * element with no fields, so reading it back needs only the matching end tag to hand control back
 * to the container.
 */
#pragma once
#include "common/IRule.h"

// Passes every message.
class RuleTrue : public IRule {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;
};

// Fails every message.
class RuleFalse : public IRule {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    bool Evaluate(std::shared_ptr<Message> message) override;
};
