#pragma once
#include "common/XMLReader.h"
#include "service/AccountQueue.h"

#include <sstream>
#include <string>

namespace tvtest {

// Gives the account rules that pass only messages whose subject does not contain the text.
inline void SkipSubjectsContaining(AccountQueue& queue, const std::wstring& text) {
    std::wistringstream rules(L"<rules><enabled>true</enabled><allmustbetrue>all</allmustbetrue><ruleheader>"
                              L"<headerfield>Subject</headerfield><comparisontext>" + text +
                              L"</comparisontext><ruletest>Does not contain</ruletest></ruleheader></rules>");
    XMLReader reader;
    queue.GetRules().Clear();
    reader.Push(&queue.GetRules());
    reader.ParseXml(rules);
}

}  // namespace tvtest
