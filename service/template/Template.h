#pragma once
#include "common/TextPiece.h"
#include "service/template/IToken.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Filter;
class TemplateToken;
class TemplateVariables;

// A template text compiled into tokens: literal text, and variables between question marks
// ("? name | filter:param,param | filter ?") whose values pass through their filters.
// Compiling is linear in the text's length.
class Template {
public:
    // Compiles the text; a syntax error throws Exception.
    explicit Template(std::wstring_view text);
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template();

    // Drops the tokens and compiles another text into this object. After a syntax error (thrown
    // as Exception) the tokens made before the error remain.
    void Compile(std::wstring_view text);
    // The texts of all tokens in order. Throws the filters' errors; the variables stay unchanged.
    std::wstring Evaluate(const TemplateVariables& variables) const;
    // The same texts, each marked as literal or as a variable's value, for callers that must keep
    // values from acting as syntax (an argument list, a path).
    TextPieces EvaluatePieces(const TemplateVariables& variables) const;

private:
    // Each reader starts at the character that opens its part and leaves the position at the
    // character that ends it, or at the end of the text.
    void ReadVariable(std::wstring_view text);
    void ReadFilterList(std::wstring_view text, TemplateToken& token);
    // Returns the delimiter that ended the parameters ('|' or '?'), or 0 at the end of the text.
    wchar_t ReadParameters(std::wstring_view text, Filter& filter);
    void SkipSpaces(std::wstring_view text);

    std::vector<std::unique_ptr<IToken>> tokens_;
    std::size_t position_ = 0;
};
