/*
 * Keeps template variables in a map keyed by lower-cased name. An entry holds either a ready value
 * or a maker that Find runs on the first lookup and then replaces with its result.
 */
#include "service/template/TemplateVariables.h"

#include "base/Strings.h"

#include <utility>

void TemplateVariables::Set(std::wstring_view name, TemplateValue value) {
    // An empty maker marks the entry as ready; a later Set or SetDeferred replaces the whole
    // entry.
    values_.insert_or_assign(ToLower(name), Entry{std::move(value), {}});
}

void TemplateVariables::SetDeferred(std::wstring_view name, std::function<TemplateValue()> make) {
    values_.insert_or_assign(ToLower(name), Entry{std::nullopt, std::move(make)});
}

const TemplateValue* TemplateVariables::Find(std::wstring_view name) const {
    const auto found = values_.find(ToLower(name));
    if (found == values_.end()) return nullptr;
    Entry& entry = found->second;
    if (!entry.value) {
        entry.value = entry.make();
        // Clearing the maker once its value is stored releases the closure and everything it
        // captured.
        entry.make = nullptr;
    }
    return &*entry.value;
}
