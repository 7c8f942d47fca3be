/*
 * Reads and writes a body rule's comparison text and test, keeps unknown child elements for
 * writing back, and tests the trimmed body text.
 */
#include "common/rules/RuleBody.h"

#include "base/Exception.h"
#include "common/rules/RuleTests.h"
#include "base/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/mail/Message.h"

#include <utility>

RuleBody::RuleBody(std::wstring test, std::wstring comparisonText)
    : comparisontext_(std::move(comparisonText)), ruletest_(std::move(test)) {}

// Known fields are only marked; any other child is recorded so that Write can return it unchanged.
void RuleBody::StartElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"comparisontext" || name == L"ruletest") kept_.Known();
    else kept_.Keep(name, reader);
}

// Values are taken at their end tags; the rule's own end tag calls Pop to end its reading.
void RuleBody::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"rulebody") {
        reader.Pop();
    } else if (name == L"comparisontext") {
        comparisontext_ = reader.Value();
    } else if (name == L"ruletest") {
        ruletest_ = reader.Value();
    }
}

void RuleBody::Write(XMLStream& stream) const {
    stream.OpenElement(L"rulebody", &kept_);
    stream.WriteElement(L"comparisontext", comparisontext_);
    stream.WriteElement(L"ruletest", ruletest_);
    stream.CloseElement();
}

// Both sides are lowered, so case is ignored: a body of " Hello World " and the text "WORLD"
// compare as "hello world" and "world".
bool RuleBody::Evaluate(std::shared_ptr<Message> message) {
    const std::wstring text = ToLower(comparisontext_);
    const std::wstring value = ToLower(Trim(message->GetBodyText()));
    const auto passed = rule_tests::Apply(ruletest_, value, text);
    if (!passed) throw Exception(L"Not implemented yet", 201, L"rules");
    return *passed;
}
