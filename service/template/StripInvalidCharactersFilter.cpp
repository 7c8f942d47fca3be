/*
 * Removes control characters below 0x20 and the listed characters; slashes and backslashes stay.
 */
#include "service/template/StripInvalidCharactersFilter.h"

#include <string>
#include <string_view>

void StripInvalidCharactersFilter::Apply(TemplateValue& value) const {
    static constexpr std::wstring_view kInvalid = L"\"*:<>?|";
    std::erase_if(value.GetText(), [](wchar_t c) { return c < 0x20 || kInvalid.find(c) != std::wstring_view::npos; });
}
