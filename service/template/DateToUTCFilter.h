#pragma once
#include "service/template/Filter.h"

// "dateutc": dateformat writes the date in UTC. No parameters.
class DateToUTCFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
