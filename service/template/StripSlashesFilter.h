#pragma once
#include "service/template/Filter.h"

// "stripslashes": every slash and backslash removed.
class StripSlashesFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
