/*
 * Reads an account's rules from XML, writes them back and evaluates them against a message.
 * StartElement makes a rule object for each known rule element and pushes it on the reader, so
 * that rule's own elements go to it. EndElement takes the enabled flag and the mode. Other unknown
 * elements are kept and handed to the stream with the opening rules element when writing.
 */
#include "common/rules/Rules.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"

namespace {

// Null for any element name that is not a known rule; the caller then treats the element as
// unknown.
std::shared_ptr<IRule> NewRule(const std::wstring& element) {
    if (element == L"ruletrue") return std::make_shared<RuleTrue>();
    if (element == L"rulefalse") return std::make_shared<RuleFalse>();
    if (element == L"ruleemailaddress") return std::make_shared<RuleEmailAddress>();
    if (element == L"rulebody") return std::make_shared<RuleBody>();
    if (element == L"ruleheader") return std::make_shared<RuleHeader>();
    return nullptr;
}

}  // namespace

void Rules::StartElement(const std::wstring& name, XMLReader& reader) {
    // Its own element, when a reader is handed the rules before it.
    if (name == L"rules") return;
    if (auto rule = NewRule(name)) {
        rules_.push_back(rule);
        reader.Push(rule.get());
    } else if (name != L"enabled" && name != L"allmustbetrue") {
        kept_.Keep(name, reader);
        return;
    }
    kept_.Known();
}

void Rules::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"rules") {
        reader.Pop();
    } else if (name == L"enabled") {
        enabled_ = reader.Value() == L"true";
    } else if (name == L"allmustbetrue") {
        // Any text other than "all" gives mode 1, which is written back as "any".
        mode_ = reader.Value() == L"all" ? 0 : 1;
    }
}

void Rules::Write(XMLStream& stream) const {
    stream.OpenElement(L"rules", &kept_);
    stream.WriteElement(L"enabled", enabled_ ? L"true" : L"false");
    stream.WriteElement(L"allmustbetrue", mode_ == 0 ? L"all" : L"any");
    for (const auto& rule : rules_) rule->Write(stream);
    stream.CloseElement();
}

bool Rules::Evaluate(std::shared_ptr<Message> message) {
    if (!enabled_) return true;
    // Rules behind the deciding one are not evaluated, so their failures cannot arise.
    const bool any = mode_ != 0;
    for (const auto& rule : rules_) {
        // With "all" (any is false), the first failing rule returns false and an empty list
        // passes. With "any", the first passing rule returns true and an empty list fails.
        if (rule->Evaluate(message) == any) return any;
    }
    return !any;
}
