#pragma once
#include "service/template/Filter.h"

// "emailname": the display name: the text without its bare address (in angle brackets or
// alone), trimmed, and without the double quotes or parentheses around what is left.
class EmailNameFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
