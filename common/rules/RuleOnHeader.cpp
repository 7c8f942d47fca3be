/*
 * Reads and writes the header field, comparison text and test that the header rules share, under
 * the element name each subclass passes in.
 */
#include "common/rules/RuleOnHeader.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"

#include <utility>

RuleOnHeader::RuleOnHeader(const wchar_t* element, std::wstring headerField, std::wstring test,
                           std::wstring comparisonText)
    : element_(element),
      headerfield_(std::move(headerField)),
      comparisontext_(std::move(comparisonText)),
      ruletest_(std::move(test)) {}

// Known names are only marked; every other child is kept for writing back.
void RuleOnHeader::StartElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"headerfield" || name == L"comparisontext" || name == L"ruletest") kept_.Known();
    else kept_.Keep(name, reader);
}

void RuleOnHeader::EndElement(const std::wstring& name, XMLReader& reader) {
    // element_ is the name the subclass passed in, such as "ruleheader", so one reader serves both
    // rules.
    if (name == element_) {
        reader.Pop();
    } else if (name == L"headerfield") {
        headerfield_ = reader.Value();
    } else if (name == L"comparisontext") {
        comparisontext_ = reader.Value();
    } else if (name == L"ruletest") {
        ruletest_ = reader.Value();
    }
}

// The children recorded while reading go to OpenElement, and the three known fields follow them.
void RuleOnHeader::Write(XMLStream& stream) const {
    stream.OpenElement(element_, &kept_);
    stream.WriteElement(L"headerfield", headerfield_);
    stream.WriteElement(L"comparisontext", comparisontext_);
    stream.WriteElement(L"ruletest", ruletest_);
    stream.CloseElement();
}
