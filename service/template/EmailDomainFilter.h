#pragma once
#include "service/template/Filter.h"

// "emaildomain": the bare address after its first "@"; empty without an address or an "@".
class EmailDomainFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
