#pragma once
#include "service/template/Filter.h"

// "trim": white space removed at both ends.
class TrimFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
