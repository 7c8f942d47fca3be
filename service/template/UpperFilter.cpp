/*
 * Upper-cases ASCII letters in place; a date value throws.
 */
#include "service/template/UpperFilter.h"

void UpperFilter::Apply(TemplateValue& value) const {
    for (wchar_t& c : value.GetText()) {
        // Subtracting 32 moves an ASCII lower-case letter to its capital, for example 'a' (97)
        // becomes 'A' (65).
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    }
}
