#pragma once
#include "service/template/Filter.h"
#include "service/template/IToken.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A variable of a template with its filter chain.
class TemplateToken : public IToken {
public:
    // The name is kept stripped of white space, in its own letter case.
    explicit TemplateToken(std::wstring_view name);

    // The value of the variable passed through the filters in order; the empty text, filters not
    // applied, when the variable does not exist. A date value left at the end throws.
    std::wstring Evaluate(const TemplateVariables& variables) const override;

    // Creates the filter of that name (stripped of white space, matched exactly) and appends it;
    // throws "Unknown filter <name>" for a name it does not know.
    Filter& AddFilter(std::wstring_view name);

    // A chain that formats a date: what comes out is the format's text and the date's fields, and
    // the filters after it only add their parameters.
    bool IsShapedByTemplate() const override { return formatsDate_; }

    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
    bool formatsDate_ = false;
    std::vector<std::unique_ptr<Filter>> filters_;
};
