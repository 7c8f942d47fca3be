#pragma once
#include "service/TemplateValue.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

// The variables of one message, by name. Names are case-insensitive (A to Z only): they are
// stored and looked up lower-cased.
class TemplateVariables {
public:
    // Adds the variable or replaces its value.
    void Set(std::wstring_view name, TemplateValue value);
    // The value, or null when no variable has that name.
    const TemplateValue* Find(std::wstring_view name) const;

private:
    std::map<std::wstring, TemplateValue, std::less<>> values_;
};
