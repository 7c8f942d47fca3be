/*
 * Holds a filter value as either a text or a date, with a kind tag that each accessor checks
 * before handing out its member.
 */
#include "service/template/TemplateValue.h"

#include "base/Exception.h"

#include <utility>

TemplateValue::TemplateValue(std::wstring text) : text_(std::move(text)) {}

TemplateValue::TemplateValue(const EmailDate& date) : kind_(Kind::Date), date_(date) {}

std::wstring& TemplateValue::GetText() {
    // The non-const overload reuses the const one's kind check; dropping const afterwards is sound
    // because *this is non-const here.
    return const_cast<std::wstring&>(std::as_const(*this).GetText());
}

const std::wstring& TemplateValue::GetText() const {
    if (kind_ != Kind::Text) throw Exception(L"Incorrect type in template filter (not text)");
    return text_;
}

EmailDate& TemplateValue::GetDate() {
    return const_cast<EmailDate&>(std::as_const(*this).GetDate());
}

const EmailDate& TemplateValue::GetDate() const {
    if (kind_ != Kind::Date) throw Exception(L"Incorrect type in template filter (not date)");
    return date_;
}
