#pragma once
#include "service/mail/DateTime.h"

#include <cstdint>
#include <string>

// The value of a template variable on its way through the filters: a text or a date.
class TemplateValue {
public:
    enum class Kind : std::uint32_t { Text = 0, Date = 1 };

    TemplateValue() = default;  // an empty text
    explicit TemplateValue(std::wstring text);
    explicit TemplateValue(const EmailDate& date);

    Kind GetKind() const { return kind_; }
    // Throw "Incorrect type in template filter (not text)" / "(not date)" for the other kind.
    std::wstring& GetText();
    const std::wstring& GetText() const;
    EmailDate& GetDate();
    const EmailDate& GetDate() const;

private:
    Kind kind_ = Kind::Text;
    std::wstring text_;
    EmailDate date_;
};
