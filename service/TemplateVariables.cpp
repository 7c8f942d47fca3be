/*
 * Set and Find both lower-case the name first, so names that differ only in case share one map
 * entry.
 */
#include "service/TemplateVariables.h"

#include "common/Strings.h"

#include <utility>

void TemplateVariables::Set(std::wstring_view name, TemplateValue value) {
    values_.insert_or_assign(ToLower(name), std::move(value));
}

const TemplateValue* TemplateVariables::Find(std::wstring_view name) const {
    const auto found = values_.find(ToLower(name));
    return found == values_.end() ? nullptr : &found->second;
}
