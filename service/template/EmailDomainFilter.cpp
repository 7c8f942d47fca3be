/*
 * Keeps what follows the first '@' of the text's bare address, so a@b@c gives b@c; without an '@'
 * the text becomes empty.
 */
#include "service/template/EmailDomainFilter.h"

#include "platform/mime/MimeMessage.h"

void EmailDomainFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    const auto address = platform::mime::BareAddress(text);
    const std::size_t at = address ? address->find(L'@') : std::wstring::npos;
    text = at == std::wstring::npos ? std::wstring() : address->substr(at + 1);
}
