#pragma once
#include "service/template/Filter.h"

// "upper": a to z become A to Z; every other character stays.
class UpperFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
