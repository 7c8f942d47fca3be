#pragma once
#include "common/XMLReader.h"
#include "service/accounts/AccountQueue.h"

#include <sstream>
#include <string>

namespace tvtest {

// A small message as a server holds it, told apart by its subject (also its Message-ID).
inline std::string ServedMessageWithSubject(const std::string& subject) {
    return "From: Sender <sender@example.org>\r\nTo: printer@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\nBody\r\n";
}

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
