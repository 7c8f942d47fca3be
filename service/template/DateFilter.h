#pragma once
#include "service/template/Filter.h"

// "dateformat:format": the selected form of a date written with the flags of Boost's time facet
// (%Y, %m, %d, %H, %M, %S, %a, %b, ...) and English names; the value becomes text.
class DateFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
