/*
 * Pads the text on the left with one fill character up to a minimum width, after checking both
 * parameters.
 */
#include "service/template/PaddingFilter.h"

#include "base/Exception.h"

void PaddingFilter::Apply(TemplateValue& value) const {
    RequireParameterCount(2, L"Incorrect number of parameters for padding filter.");
    const std::wstring& fill = GetParameters()[0];
    const std::wstring& widthText = GetParameters()[1];
    if (fill.size() != 1) throw Exception(L"First parameter to padding filter must be a single character.");
    const auto width = ReadNumber(widthText);
    if (!width || *width > kMaxWidth) throw Exception(L"Incorrect second parameter to padding filter: " + widthText);
    std::wstring& text = value.GetText();
    // Example: padding:0,3 turns "7" into "007" and leaves "1234" as it is.
    if (text.size() < *width) text.insert(0, *width - text.size(), fill.front());
}
