/*
 * Replaces a text value with its trimmed copy; a date throws.
 */
#include "service/template/TrimFilter.h"

#include "base/Strings.h"

void TrimFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    text = TrimWhiteSpace(text);
}
