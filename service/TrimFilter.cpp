/*
 * Replaces the value's own text with its TrimWhiteSpace result.
 */
#include "service/TrimFilter.h"

#include "common/Strings.h"

void TrimFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    text = TrimWhiteSpace(text);
}
