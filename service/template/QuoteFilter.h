#pragma once
#include "service/template/Filter.h"

// "quote": every line prefixed with "> ", the lines joined with CR LF. A line ends at CR LF,
// CR or LF; text after the last break is a line only when it is not empty.
class QuoteFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
