/*
 * Replaces the text with its bare address, or with empty text when there is none.
 */
#include "service/template/EmailAddressFilter.h"

#include "platform/mime/MimeMessage.h"

void EmailAddressFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    text = platform::mime::BareAddress(text).value_or(std::wstring());
}
