/*
 * Template filter that lowercases the value's text in place.
 */
#include "service/LowerFilter.h"

#include "common/Strings.h"

void LowerFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    text = ToLower(text);
}
