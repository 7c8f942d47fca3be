#pragma once
#include "base/Strings.h"
#include "service/print/FontList.h"
#include "service/print/GdiObject.h"

#include <string>

// A font of the renderer, made from what a font tag says: a face list, a colour and an HTML size
// ("1" to "7"). Bold, italic and underline are three switches shared by every font of the process;
// a font reads them whenever it is (re-)created.
class Font {
public:
    Font(const FontList& fontList, const std::wstring& faces, const Colour& colour, const std::wstring& size);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Makes a new handle from the face, the size and the switches. Pages that selected the old
    // handle keep it.
    void Create();

    // Each sets its switch, then re-creates this font only; other fonts keep their handles until
    // they are re-created.
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    // All three switches off; every new document starts so.
    static void ResetSwitches();

    // The three switches together, for a document to save and restore with its font stack.
    struct Switches {
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    static Switches GetSwitches();
    // Sets all three; fonts are not re-created.
    static void SetSwitches(const Switches& switches);

    const FontHandle& GetHandle() const { return m_Handle; }
    const Colour& GetColour() const { return m_Colour; }
    const std::wstring& GetFace() const { return m_Face; }
    const std::wstring& GetSize() const { return m_Size; }

private:
    FontHandle m_Handle;
    Colour m_Colour;
    std::wstring m_Face;  // at most 31 UTF-16 units
    std::wstring m_Size;
};
