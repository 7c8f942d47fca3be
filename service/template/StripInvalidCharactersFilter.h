#pragma once
#include "service/template/Filter.h"

// "normalise", "normalize": removes the characters that a Windows file name cannot hold
// (double quote, "*", ":", "<", ">", "?", "|" and the controls below U+0020).
class StripInvalidCharactersFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
