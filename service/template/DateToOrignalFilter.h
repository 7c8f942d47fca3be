#pragma once
#include "service/template/Filter.h"

// "dateoriginal": dateformat writes the date as the message wrote it. No parameters.
class DateToOrignalFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
