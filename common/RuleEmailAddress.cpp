/*
 * Evaluates an address rule. The named header is split into single addresses at commas outside
 * quotes, comments and angle brackets, and each piece is reduced to its bare address by the MIME
 * library. That address and the comparison text are both lowercased and passed to the shared rule
 * test. The three fields are read from child elements of the rule's XML element and written back
 * as the same three elements.
 */
#include "common/RuleEmailAddress.h"

#include "common/Exception.h"
#include "common/RuleTests.h"
#include "common/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "platform/mime/MimeMessage.h"
#include "service/Message.h"

#include <utility>

namespace rule_address {

std::vector<std::wstring> SplitAddresses(std::wstring_view header) {
    // A display name may hold a comma ("Doe, Jane" <jane@example.org>); splitting there would test
    // half a name as an address.
    std::vector<std::wstring> pieces;
    std::wstring piece;
    bool quoted = false;
    int commentDepth = 0;
    bool angle = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const wchar_t c = header[i];
        if (c == L',' && !quoted && commentDepth == 0 && !angle) {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        piece += c;
        // Inside a quoted string or comment, a backslash carries the next character along unread,
        // so an escaped quote or parenthesis neither ends the run nor changes the depth.
        if ((quoted || commentDepth > 0) && c == L'\\' && i + 1 < header.size()) {
            piece += header[++i];
        } else if (quoted) {
            quoted = c != L'"';
        } else if (commentDepth > 0) {
            if (c == L'(') ++commentDepth;
            if (c == L')') --commentDepth;
        } else if (c == L'"') {
            quoted = true;
        } else if (c == L'(') {
            commentDepth = 1;
        } else if (c == L'<') {
            angle = true;
        } else if (c == L'>') {
            angle = false;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace rule_address

RuleEmailAddress::RuleEmailAddress(std::wstring headerField, std::wstring test, std::wstring comparisonText)
    : headerfield_(std::move(headerField)), comparisontext_(std::move(comparisonText)), ruletest_(std::move(test)) {}

void RuleEmailAddress::StartElement(const std::wstring&, XMLReader&) {}

void RuleEmailAddress::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"ruleemailaddress") {
        reader.Pop();
    } else if (name == L"headerfield") {
        headerfield_ = reader.Value();
    } else if (name == L"comparisontext") {
        comparisontext_ = reader.Value();
    } else if (name == L"ruletest") {
        ruletest_ = reader.Value();
    }
}

void RuleEmailAddress::Write(XMLStream& stream) const {
    stream.OpenElement(L"ruleemailaddress");
    stream.WriteElement(L"headerfield", headerfield_);
    stream.WriteElement(L"comparisontext", comparisontext_);
    stream.WriteElement(L"ruletest", ruletest_);
    stream.CloseElement();
}

bool RuleEmailAddress::Evaluate(std::shared_ptr<Message> message) {
    using namespace rule_tests;
    const std::wstring text = ToLower(comparisontext_);
    // An empty header gives no pieces and goes straight to the final return.
    for (const std::wstring& piece : rule_address::SplitAddresses(message->GetHeader(headerfield_))) {
        const std::wstring address = ToLower(ToWide(platform::mime::BareAddressOfListItem(ToNarrow(piece))));
        const auto passed = Apply(ruletest_, address, text);
        if (!passed) throw Exception(L"Not implemented yet", 279, L"rules");
        if (ruletest_ == kDoesNotContain) {
            if (!*passed) return false;
        } else if (*passed) {
            return true;
        }
    }
    // No address decided: the four positive tests fail, and kDoesNotContain passes because every
    // address passed it.
    return ruletest_ != kContains && ruletest_ != kBeginsWith && ruletest_ != kEndsWith && ruletest_ != kIsEqualTo;
}
