#pragma once
#include "service/template/Filter.h"

// "emailaddress": the bare address (local@domain) of the first address in the text; empty
// when the text holds none.
class EmailAddressFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
