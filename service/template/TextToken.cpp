/*
 * Literal template text, returned unchanged for any variables.
 */
#include "service/template/TextToken.h"

#include <utility>

TextToken::TextToken(std::wstring text) : text_(std::move(text)) {}

std::wstring TextToken::Evaluate(const TemplateVariables&) const { return text_; }
