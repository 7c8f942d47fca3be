#pragma once
#include "service/template/TemplateValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The variables of one message, by name. Names are case-insensitive (A to Z only): they are
// stored and looked up lower-cased.
class TemplateVariables {
public:
    // Adds the variable or replaces its value.
    void Set(std::wstring_view name, TemplateValue value);
    // Adds the variable with a value that is made only when a lookup first asks for it, and then
    // kept: the body of a large message is decoded only for a template that names it.
    void SetDeferred(std::wstring_view name, std::function<TemplateValue()> make);
    // The value, or null when no variable has that name. Makes a deferred value; what making it
    // throws passes to the caller, and the next lookup tries again.
    const TemplateValue* Find(std::wstring_view name) const;

private:
    struct Entry {
        std::optional<TemplateValue> value;
        std::function<TemplateValue()> make;
    };
    // Mutable for the deferred values, which a lookup fills in.
    mutable std::map<std::wstring, Entry, std::less<>> values_;
};
