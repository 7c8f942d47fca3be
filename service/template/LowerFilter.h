#pragma once
#include "service/template/Filter.h"

// "lower": A to Z become a to z; every other character stays.
class LowerFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
