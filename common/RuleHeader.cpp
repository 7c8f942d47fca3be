/*
 * Evaluates a header rule by lowercasing both the whole header value and the comparison text and
 * handing them to the shared rule test, so matches ignore case. Its three fields come from child
 * elements of its XML element and are written back in the same order.
 */
#include "common/RuleHeader.h"

#include "common/Exception.h"
#include "common/RuleTests.h"
#include "common/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/Message.h"

#include <utility>

RuleHeader::RuleHeader(std::wstring headerField, std::wstring test, std::wstring comparisonText)
    : headerfield_(std::move(headerField)), comparisontext_(std::move(comparisonText)), ruletest_(std::move(test)) {}

void RuleHeader::StartElement(const std::wstring&, XMLReader&) {}

// A child's end tag copies that element's text into its field. The rule's own end tag pops the
// rule so the container takes over again. Any other name is ignored.
void RuleHeader::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"ruleheader") {
        reader.Pop();
    } else if (name == L"headerfield") {
        headerfield_ = reader.Value();
    } else if (name == L"comparisontext") {
        comparisontext_ = reader.Value();
    } else if (name == L"ruletest") {
        ruletest_ = reader.Value();
    }
}

void RuleHeader::Write(XMLStream& stream) const {
    stream.OpenElement(L"ruleheader");
    stream.WriteElement(L"headerfield", headerfield_);
    stream.WriteElement(L"comparisontext", comparisontext_);
    stream.WriteElement(L"ruletest", ruletest_);
    stream.CloseElement();
}

bool RuleHeader::Evaluate(std::shared_ptr<Message> message) {
    const std::wstring value = ToLower(message->GetHeader(headerfield_));
    const auto passed = rule_tests::Apply(ruletest_, value, ToLower(comparisontext_));
    if (!passed) throw Exception(L"Unrecognised test", 95, L"rules");
    return *passed;
}
