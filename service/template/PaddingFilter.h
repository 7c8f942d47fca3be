#pragma once
#include "service/template/Filter.h"

#include <cstdint>

// "padding:c,n": filled on the left with c up to n characters (code points), never shortened.
class PaddingFilter : public Filter {
public:
    void Apply(TemplateValue& value) const override;

    // Wider fails like a width that is no number: 4294967295 would ask for 16 GB. The cap lies far
    // above any file name, serial number or column, and keeps one variable at 256 KB.
    static constexpr std::uint32_t kMaxWidth = 65'536;
};
