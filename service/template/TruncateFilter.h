#pragma once
#include "service/template/Filter.h"

// "truncate:n": the first n characters kept (code points: wchar_t is UTF-32 here).
class TruncateFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;
};
