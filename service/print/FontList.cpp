/*
 * Lists a printer's font families and picks a family for a font tag's face list. Fill takes the
 * families from the device. MapFontFamily resolves each item, in order, against the generic words
 * and then against that list.
 */
#include "service/print/FontList.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"

// Names are appended to any already held. The emptiness test is on the whole list after appending.
void FontList::Fill(platform::graphics::IDevice* device) {
    if (!device) throw Exception(platform::errors::kNoDrawingSurface, 16, L"fonts");
    auto names = device->GetFontFamilies();
    m_Names.insert(m_Names.end(), names.begin(), names.end());
    if (m_Names.empty()) throw Exception(platform::errors::kNoFontFamilies, 16, L"fonts");
}

std::wstring MapFontFamily(const FontList& fontList, const std::wstring& faces) {
    const CommaSeparatedList items(faces);
    // For each item, the generic words are tested before the installed families. An earlier item
    // always wins over a later one.
    for (std::size_t i = 0; i < items.GetCount(); ++i) {
        const std::wstring item = ToLower(items.GetItem(i));
        if (item == L"serif") return L"Times New Roman";
        if (item == L"sans-serif") return L"Arial";
        if (item == L"courier") return L"Courier New";
        for (const auto& name : fontList.GetNames()) {
            if (ToLower(name) == item) return name;
        }
    }
    return L"Times New Roman";
}
