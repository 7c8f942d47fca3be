/*
 * Two rules that ignore the message, one always passing and one always failing, each keeping any
 * child elements it is given for writing back.
 */
#include "common/rules/RuleConstant.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"

// With no fields of its own, every child element is recorded in kept_.
void RuleTrue::StartElement(const std::wstring& name, XMLReader& reader) { kept_.Keep(name, reader); }

// Only the rule's own end tag ends its reading.
void RuleTrue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"ruletrue") reader.Pop();
}

void RuleTrue::Write(XMLStream& stream) const {
    stream.OpenElement(L"ruletrue", &kept_);
    stream.CloseElement();
}

bool RuleTrue::Evaluate(std::shared_ptr<Message>) { return true; }

void RuleFalse::StartElement(const std::wstring& name, XMLReader& reader) { kept_.Keep(name, reader); }

void RuleFalse::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"rulefalse") reader.Pop();
}

void RuleFalse::Write(XMLStream& stream) const {
    stream.OpenElement(L"rulefalse", &kept_);
    stream.CloseElement();
}

bool RuleFalse::Evaluate(std::shared_ptr<Message>) { return false; }
