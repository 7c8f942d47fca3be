#pragma once
#include "service/template/Filter.h"

// "null": leaves the value as it is, of either kind.
class NullFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
