#pragma once
#include "platform/graphics/IDevice.h"

#include <string>
#include <vector>

// The font families a printer offers, in the order it reports them.
class FontList {
public:
    FontList() = default;
    explicit FontList(std::vector<std::wstring> names) : m_Names(std::move(names)) {}

    // Takes the families of the device. Throws the system-error Exception (line 16, "fonts") when
    // there is no device or it has no family.
    void Fill(platform::graphics::IDevice* device);

    const std::vector<std::wstring>& GetNames() const { return m_Names; }

private:
    std::vector<std::wstring> m_Names;
};

// The family for a face list from a font tag ("Verdana, Arial, sans-serif"): the first item that
// is a generic word ("serif", "sans-serif", "courier") or an installed family (case-insensitive,
// written as the list holds it); "Times New Roman" when none is.
std::wstring MapFontFamily(const FontList& fontList, const std::wstring& faces);
