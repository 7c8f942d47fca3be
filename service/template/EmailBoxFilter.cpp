/*
 * Keeps the part of the text's bare address before its first '@', so box@domain gives box;
 * otherwise the text becomes empty.
 */
#include "service/template/EmailBoxFilter.h"

#include "platform/mime/MimeMessage.h"

void EmailBoxFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    const auto address = platform::mime::BareAddress(text);
    const std::size_t at = address ? address->find(L'@') : std::wstring::npos;
    text = at == std::wstring::npos ? std::wstring() : address->substr(0, at);
}
