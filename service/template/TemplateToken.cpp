/*
 * Builds one template variable's filter chain and evaluates it. AddFilter trims a filter name,
 * looks it up in a fixed table of name and factory pairs, and appends a new filter of that class.
 * Evaluate copies the variable's value and passes the copy through each filter in the order they
 * were added, then takes its text. Adding the date-format filter sets a flag that
 * IsShapedByTemplate reports.
 */
#include "service/template/TemplateToken.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "service/template/DateFilter.h"
#include "service/template/DateToLocalFilter.h"
#include "service/template/DateToOrignalFilter.h"
#include "service/template/DateToUTCFilter.h"
#include "service/template/EmailAddressFilter.h"
#include "service/template/EmailBoxFilter.h"
#include "service/template/EmailDomainFilter.h"
#include "service/template/EmailNameFilter.h"
#include "service/template/LowerFilter.h"
#include "service/template/NullFilter.h"
#include "service/template/PaddingFilter.h"
#include "service/template/QuoteFilter.h"
#include "service/template/ReFilter.h"
#include "service/template/StripInvalidCharactersFilter.h"
#include "service/template/StripSlashesFilter.h"
#include "service/template/TemplateVariables.h"
#include "service/template/TrimFilter.h"
#include "service/template/TruncateFilter.h"
#include "service/template/UpperFilter.h"

#include <array>

namespace {

// One entry in the filter table: the exact name written in a template, and the function that
// creates a filter for it.
struct FilterKind {
    std::wstring_view name;
    std::unique_ptr<Filter> (*create)();
};

// There is one instantiation per filter class, so the function's address identifies the class;
// AddFilter compares it to spot the date filter.
template <class T>
std::unique_ptr<Filter> Make() {
    return std::make_unique<T>();
}

// In the order in which names are compared.
constexpr std::array<FilterKind, 19> kFilters{{
    {L"normalise", Make<StripInvalidCharactersFilter>},
    {L"normalize", Make<StripInvalidCharactersFilter>},
    {L"null", Make<NullFilter>},
    {L"lower", Make<LowerFilter>},
    {L"upper", Make<UpperFilter>},
    {L"stripslashes", Make<StripSlashesFilter>},
    {L"trim", Make<TrimFilter>},
    {L"emailaddress", Make<EmailAddressFilter>},
    {L"emaildomain", Make<EmailDomainFilter>},
    {L"emailbox", Make<EmailBoxFilter>},
    {L"emailname", Make<EmailNameFilter>},
    {L"truncate", Make<TruncateFilter>},
    {L"re", Make<ReFilter>},
    {L"quote", Make<QuoteFilter>},
    {L"padding", Make<PaddingFilter>},
    {L"dateformat", Make<DateFilter>},
    {L"dateutc", Make<DateToUTCFilter>},
    {L"datelocal", Make<DateToLocalFilter>},
    {L"dateoriginal", Make<DateToOrignalFilter>},
}};

}  // namespace

TemplateToken::TemplateToken(std::wstring_view name) : name_(TrimWhiteSpace(name)) {}

std::wstring TemplateToken::Evaluate(const TemplateVariables& variables) const {
    const TemplateValue* found = variables.Find(name_);
    // A missing variable gives the empty text without running any filter, so filters that would
    // throw on it never run.
    if (!found) return {};
    // The filters work on a copy, so the value kept in the variables (a deferred one included)
    // stays unchanged for other tokens.
    TemplateValue value = *found;
    for (const auto& filter : filters_) filter->Apply(value);
    // GetText throws when the chain ends with a date, for example a date variable whose only
    // filter is "dateutc".
    return std::move(value.GetText());
}

Filter& TemplateToken::AddFilter(std::wstring_view name) {
    const std::wstring stripped = TrimWhiteSpace(name);
    for (const auto& kind : kFilters) {
        // The comparison is exact and case-sensitive, so "Trim" does not match "trim" and ends in
        // the unknown-filter exception.
        if (stripped != kind.name) continue;
        if (kind.create == Make<DateFilter>) formatsDate_ = true;
        return *filters_.emplace_back(kind.create());
    }
    throw Exception(L"Unknown filter " + stripped);
}
