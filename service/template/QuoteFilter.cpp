#include "service/template/QuoteFilter.h"

#include <string_view>
#include <utility>

namespace {

// Calls line(start, end) for every line of the text, in order.
template <class Line>
void ForEachLine(std::wstring_view text, Line line) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
        line(start, end);
        start = end;
        if (start < text.size()) {
            const bool crlf = text[start] == L'\r' && start + 1 < text.size() && text[start + 1] == L'\n';
            start += crlf ? 2 : 1;
        }
    }
}

}  // namespace

void QuoteFilter::Apply(TemplateValue& value) const {
    std::wstring& text = value.GetText();
    // Measured first: one allocation of the right size for a body of any length.
    std::size_t size = 0;
    ForEachLine(text, [&](std::size_t start, std::size_t end) { size += (size == 0 ? 2 : 4) + end - start; });
    std::wstring quoted;
    quoted.reserve(size);
    ForEachLine(text, [&](std::size_t start, std::size_t end) {
        if (!quoted.empty()) quoted += L"\r\n";
        quoted += L"> ";
        quoted.append(text, start, end - start);
    });
    text = std::move(quoted);
}
