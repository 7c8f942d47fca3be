/*
 * Maps a tag's align attribute to the alignment codes that line layout uses. The value is compared
 * after lowering its case, and any other value gives kNone.
 */
#include "service/html/ParseAlignment.h"

#include "base/Strings.h"
#include "service/html/Alignment.h"

int ParseAlignment(const HTMLAttributes& attributes) {
    const auto found = attributes.find(L"align");
    if (found == attributes.end()) return alignment::kNone;
    const std::wstring value = ToLower(found->second);
    if (value == L"left") return alignment::kLeft;
    if (value == L"center") return alignment::kCentre;
    if (value == L"right") return alignment::kRight;
    if (value == L"justify") return alignment::kJustify;
    return alignment::kNone;
}
