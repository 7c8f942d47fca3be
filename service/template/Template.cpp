/*
 * Compiles template text into tokens and joins their values for one message's variables. Compile
 * splits the text at '?' into TextTokens and TemplateTokens. ReadVariable, ReadFilterList and
 * ReadParameters advance the shared cursor position_ through a variable's name, its filters and
 * their parameters. Each leaves the cursor on the character that ended its part, and Compile
 * resumes from there.
 */
#include "service/template/Template.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "service/template/Filter.h"
#include "service/template/TemplateToken.h"
#include "service/template/TemplateVariables.h"
#include "service/template/TextToken.h"

#include <utility>

Template::Template(std::wstring_view text) { Compile(text); }

Template::~Template() = default;

void Template::Compile(std::wstring_view text) {
    tokens_.clear();
    position_ = 0;
    std::size_t start = 0;
    // Every '?' opens a variable; the scanner has no escape for a literal one. Example:
    // "a?x|lower?b" gives the text a, variable x with filter lower, and the text b.
    for (; position_ < text.size(); ++position_) {
        if (text[position_] != L'?') continue;
        if (position_ > start) tokens_.push_back(std::make_unique<TextToken>(std::wstring(text.substr(start, position_ - start))));
        ReadVariable(text);
        // position_ is on the closing '?', or at the end of the text when a filter list ran out;
        // in that case start passes the end and no trailing text is added.
        start = position_ + 1;
    }
    if (start < text.size()) tokens_.push_back(std::make_unique<TextToken>(std::wstring(text.substr(start))));
}

std::wstring Template::Evaluate(const TemplateVariables& variables) const {
    // The pieces first, so that a large body is copied once into a result of the right size
    // instead of again at every growth step.
    std::vector<std::wstring> pieces;
    pieces.reserve(tokens_.size());
    std::size_t size = 0;
    for (const auto& token : tokens_) size += pieces.emplace_back(token->Evaluate(variables)).size();
    // A single token's string is returned as it is, without a copy; no tokens give an empty
    // result.
    if (pieces.size() == 1) return std::move(pieces.front());
    std::wstring result;
    result.reserve(size);
    for (const auto& piece : pieces) result += piece;
    return result;
}

TextPieces Template::EvaluatePieces(const TemplateVariables& variables) const {
    TextPieces pieces;
    pieces.reserve(tokens_.size());
    for (const auto& token : tokens_) {
        pieces.push_back({token->Evaluate(variables), token->IsLiteral(), token->IsShapedByTemplate()});
    }
    return pieces;
}

void Template::ReadVariable(std::wstring_view text) {
    const std::size_t nameStart = position_ + 1;
    // The name ends at '?' or at the '|' that opens a filter list.
    position_ = text.find_first_of(L"?|", nameStart);
    if (position_ == std::wstring_view::npos) throw Exception(L"Template variable has no closing '?' character.");
    auto token = std::make_unique<TemplateToken>(text.substr(nameStart, position_ - nameStart));
    TemplateToken& added = *token;
    tokens_.push_back(std::move(token));
    if (text[position_] == L'|') ReadFilterList(text, added);
}

// The end of the text ends the list without an error: a filter whose name or parameter was still
// being read is dropped.
void Template::ReadFilterList(std::wstring_view text, TemplateToken& token) {
    std::size_t nameStart = ++position_;
    for (; position_ < text.size(); ++position_) {
        const wchar_t c = text[position_];
        if (c != L':' && c != L'?' && c != L'|') continue;
        // A name ends at ':', '?' or '|'; after a ':' the parameters are read, and only a '|' then
        // goes on to another filter.
        Filter& filter = token.AddFilter(text.substr(nameStart, position_ - nameStart));
        if (c == L'?') return;
        if (c == L':') {
            ++position_;
            const wchar_t end = ReadParameters(text, filter);
            if (end != L'|') return;
        }
        nameStart = position_ + 1;
    }
}

wchar_t Template::ReadParameters(std::wstring_view text, Filter& filter) {
    for (;;) {
        SkipSpaces(text);
        std::wstring collected;
        while (position_ < text.size()) {
            const wchar_t c = text[position_];
            if (c == L',' || c == L'|' || c == L'?') break;
            if (c == L'\'' || c == L'"') {
                // Quoted: everything up to the same quote character, which is not taken.
                const std::size_t closing = text.find(c, position_ + 1);
                if (closing == std::wstring_view::npos) {
                    throw Exception(c == L'\'' ? L"Parameter string not terminated, missing ' character"
                                               : L"Parameter string not terminated, missing \" character");
                }
                // Quoted and unquoted parts join into one parameter, so a'b,c'd reads as ab,cd.
                collected.append(text.substr(position_ + 1, closing - position_ - 1));
                position_ = closing + 1;
            } else {
                collected += c;
                ++position_;
            }
        }
        // The text ended inside a parameter: that parameter is dropped, and '\0' ends the filter
        // list.
        if (position_ >= text.size()) return L'\0';
        // An empty parameter, such as the first one in ":,5", is not added, so the filter sees one
        // fewer.
        if (std::wstring parameter = TrimWhiteSpace(collected); !parameter.empty()) filter.AddParameter(std::move(parameter));
        SkipSpaces(text);
        // Returns the separator that ended the list: '|' for another filter, '?' for the end of
        // the variable.
        if (text[position_] != L',') return text[position_];
        ++position_;
    }
}

// Skips only the space character; tabs are not skipped.
void Template::SkipSpaces(std::wstring_view text) {
    while (position_ < text.size() && text[position_] == L' ') ++position_;
}
