#include "service/print/Font.h"

namespace {

// The switches are process-wide; fonts are made on one thread, one document at a time.
bool g_Bold = false;
bool g_Italic = false;
bool g_Underline = false;

// Cell heights in 0.01 mm of the HTML sizes 1 to 7.
constexpr std::int32_t kSizeHeights[] = {250, 300, 350, 400, 500, 650, 950};
constexpr std::int32_t kOtherSizeHeight = 423;  // 12 points
constexpr std::int32_t kUnreadableSize = 3;

// A face name holds at most 31 UTF-16 units; a character outside the BMP takes two.
std::wstring LimitFace(const std::wstring& face) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < face.size(); ++i) {
        units += face[i] > 0xFFFF ? 2 : 1;
        if (units > 31) return face.substr(0, i);
    }
    return face;
}

}  // namespace

Font::Font(const FontList& fontList, const std::wstring& faces, const Colour& colour, const std::wstring& size)
    : m_Colour(colour), m_Face(LimitFace(MapFontFamily(fontList, faces))), m_Size(size) {
    Create();
}

void Font::Create() {
    platform::graphics::LogicalFont font;
    font.face = m_Face;
    font.weight = g_Bold ? 700 : 400;
    font.italic = g_Italic;
    font.underline = g_Underline;
    const std::int32_t size = ReadWholeNumber(m_Size).value_or(kUnreadableSize);
    font.height = size >= 1 && size <= 7 ? kSizeHeights[size - 1] : kOtherSizeHeight;
    m_Handle = std::make_shared<const platform::graphics::LogicalFont>(std::move(font));
}

void Font::SetBold(bool on) {
    g_Bold = on;
    Create();
}

void Font::SetItalic(bool on) {
    g_Italic = on;
    Create();
}

void Font::SetUnderline(bool on) {
    g_Underline = on;
    Create();
}

void Font::ResetSwitches() {
    g_Bold = false;
    g_Italic = false;
    g_Underline = false;
}

Font::Switches Font::GetSwitches() { return Switches{g_Bold, g_Italic, g_Underline}; }

void Font::SetSwitches(const Switches& switches) {
    g_Bold = switches.bold;
    g_Italic = switches.italic;
    g_Underline = switches.underline;
}
