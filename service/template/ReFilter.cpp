/*
 * Prefixes "Re: " unless the first three characters, lowercased, read re:.
 */
#include "service/template/ReFilter.h"

#include "base/Strings.h"

void ReFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    if (ToLower(std::wstring_view(text).substr(0, 3)) != L"re:") text = L"Re: " + text;
}
