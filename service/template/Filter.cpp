/*
 * Keeps a filter's parameters and gives subclasses the checks they share: an exact parameter
 * count, a strict decimal reader, and the selector setting used by the date-form filters.
 */
#include "service/template/Filter.h"

#include "base/Exception.h"

#include <utility>

Filter::~Filter() = default;

void Filter::AddParameter(std::wstring parameter) { parameters_.push_back(std::move(parameter)); }

void Filter::RequireParameterCount(std::size_t count, const wchar_t* message) const {
    if (parameters_.size() != count) throw Exception(message);
}

std::optional<std::uint32_t> Filter::ReadNumber(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - L'0');
        // Checked after each digit, so the 64-bit sum never overflows: "4294967296" fails, while
        // "007" reads as 7.
        if (number > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

void Filter::SelectDateForm(TemplateValue& value, std::uint32_t selector) const {
    RequireParameterCount(0, L"Incorrect number of parameters to date filter.");
    value.GetDate().selector = selector;
}
