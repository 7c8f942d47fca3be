#pragma once
#include "service/template/IToken.h"

#include <string>

// Literal text of a template, returned unchanged.
class TextToken : public IToken {
public:
    explicit TextToken(std::wstring text);
    std::wstring Evaluate(const TemplateVariables& variables) const override;
    bool IsLiteral() const override { return true; }

private:
    std::wstring text_;
};
