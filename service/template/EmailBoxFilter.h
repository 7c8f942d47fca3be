#pragma once
#include "service/template/Filter.h"

// "emailbox": the bare address before its first "@"; empty without an address or an "@".
class EmailBoxFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
