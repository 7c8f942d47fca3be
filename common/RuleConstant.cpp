/*
 * Implements the two constant rules. Each writes itself as an empty element named after it and
 * ignores the message it is given. On reading, each ignores any child tags and pops itself off the
 * reader's stack at its own end tag.
 */
#include "common/RuleConstant.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"

void RuleTrue::StartElement(const std::wstring&, XMLReader&) {}

void RuleTrue::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"ruletrue") reader.Pop();
}

void RuleTrue::Write(XMLStream& stream) const { stream.WriteElement(L"ruletrue", L""); }

bool RuleTrue::Evaluate(std::shared_ptr<Message>) { return true; }

void RuleFalse::StartElement(const std::wstring&, XMLReader&) {}

void RuleFalse::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"rulefalse") reader.Pop();
}

void RuleFalse::Write(XMLStream& stream) const { stream.WriteElement(L"rulefalse", L""); }

bool RuleFalse::Evaluate(std::shared_ptr<Message>) { return false; }
