/*
 * Cuts a text value to the length given as the filter's only parameter. For example, "truncate:3"
 * turns "abcdef" into "abc".
 */
#include "service/template/TruncateFilter.h"

#include "base/Exception.h"

void TruncateFilter::Apply(TemplateValue& value) const {
    RequireParameterCount(1, L"Incorrect number of parameters for truncate filter.");
    const std::wstring& parameter = GetParameters().front();
    const auto length = ReadNumber(parameter);
    if (!length) throw Exception(L"Incorrect parameter to truncate filter: " + parameter);
    std::wstring& text = value.GetText();
    // A text no longer than the limit is left as it is.
    if (text.size() > *length) text.resize(*length);
}
