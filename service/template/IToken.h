#pragma once
#include <string>

class TemplateVariables;

// One piece of a compiled template.
class IToken {
public:
    IToken() = default;
    IToken(const IToken&) = delete;
    IToken& operator=(const IToken&) = delete;
    virtual ~IToken() = default;

    // The piece's text for one message's variables; never changes the variables.
    virtual std::wstring Evaluate(const TemplateVariables& variables) const = 0;
    // True for text written in the template itself, false for a variable's value.
    virtual bool IsLiteral() const { return false; }
    // True when every character of the text other than a date's digits and names comes from the
    // template itself.
    virtual bool IsShapedByTemplate() const { return IsLiteral(); }
};
