#pragma once
#include "service/template/Filter.h"

// "re": "Re: " in front, unless the text already begins with "re:" in any letter case.
class ReFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
