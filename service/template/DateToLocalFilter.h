#pragma once
#include "service/template/Filter.h"

// "datelocal": dateformat writes the date in the machine's local time. No parameters.
class DateToLocalFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
