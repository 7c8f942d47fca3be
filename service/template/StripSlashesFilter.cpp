/*
 * Removes every slash and backslash and leaves all other characters.
 */
#include "service/template/StripSlashesFilter.h"

#include <string>

void StripSlashesFilter::Apply(TemplateValue& value) const {
    std::erase_if(value.GetText(), [](wchar_t c) { return c == L'/' || c == L'\\'; });
}
