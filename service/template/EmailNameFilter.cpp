/*
 * Extracts a display name in four steps: remove the bare address in angle brackets, then remove it
 * alone, trim, and unwrap one pair of double quotes or parentheses.
 */
#include "service/template/EmailNameFilter.h"

#include "base/Strings.h"
#include "platform/mime/MimeMessage.h"

#include <utility>

void EmailNameFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    const std::wstring address = platform::mime::BareAddress(text).value_or(std::wstring());
    // Example: "Name" <box@domain> leaves "Name" after trimming, and the quotes are then removed
    // to give Name.
    std::wstring name = TrimWhiteSpace(EraseAll(EraseAll(text, L"<" + address + L">"), address));
    const bool quoted = !name.empty() && name.front() == L'"' && name.back() == L'"';
    const bool bracketed = name.size() >= 2 && name.front() == L'(' && name.back() == L')';
    if (quoted || bracketed) {
        // A lone double quote is both ends at once.
        name.pop_back();
        if (!name.empty()) name.erase(0, 1);
    }
    text = std::move(name);
}
