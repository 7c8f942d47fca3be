/*
 * Replaces the text with its lower-case form from ToLower.
 */
#include "service/template/LowerFilter.h"

#include "base/Strings.h"

void LowerFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    text = ToLower(text);
}
