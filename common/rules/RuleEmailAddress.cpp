/*
 * Splits an address header into its addresses and tests each bare address, so one matching address
 * among many can decide the rule.
 */
#include "common/rules/RuleEmailAddress.h"

#include "base/Exception.h"
#include "common/rules/RuleTests.h"
#include "base/Strings.h"
#include "platform/mime/MimeMessage.h"
#include "service/mail/Message.h"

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
        // An escaped character is taken as it is, so \" cannot end a quote and \) cannot close a
        // comment.
        if ((quoted || commentDepth > 0) && c == L'\\' && i + 1 < header.size()) {
            piece += header[++i];
        } else if (quoted) {
            quoted = c != L'"';
        } else if (commentDepth > 0) {
            // Comments nest: "(a (b) c)" stays open until its last parenthesis.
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
    : RuleOnHeader(L"ruleemailaddress", std::move(headerField), std::move(test), std::move(comparisonText)) {}

bool RuleEmailAddress::Evaluate(std::shared_ptr<Message> message) {
    using namespace rule_tests;
    const std::wstring& test = GetTest();
    const std::wstring text = ToLower(GetComparisonText());
    for (const std::wstring& piece : rule_address::SplitAddresses(message->GetHeader(GetHeaderField()))) {
        // Only the bare address is compared, so a display name can neither satisfy nor spoil the
        // test.
        const std::wstring address = ToLower(ToWide(platform::mime::BareAddressOfListItem(ToNarrow(piece))));
        const auto passed = Apply(test, address, text);
        if (!passed) throw Exception(L"Not implemented yet", 279, L"rules");
        // Does-not-contain must hold for every address, so the first address that contains the
        // text fails the rule; every other test passes on the first address that passes.
        if (test == kDoesNotContain) {
            if (!*passed) return false;
        } else if (*passed) {
            return true;
        }
    }
    // When no address decided, the four positive tests fail and every other test passes; an empty
    // header therefore fails contains and passes does-not-contain.
    return test != kContains && test != kBeginsWith && test != kEndsWith && test != kIsEqualTo;
}
