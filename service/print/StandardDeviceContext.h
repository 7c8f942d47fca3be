#pragma once
#include "platform/graphics/ICanvas.h"
#include "service/print/IDeviceContext.h"

#include <memory>

// A device context on one drawing surface. It keeps what the system keeps per device context: the
// selected font and pen, the text colour and the background colour; a new one starts with
// DefaultFont(), the stock pen, black text on white.
class StandardDeviceContext : public IDeviceContext {
public:
    StandardDeviceContext();
    explicit StandardDeviceContext(std::unique_ptr<platform::graphics::ICanvas> dc);
    ~StandardDeviceContext() override;
    StandardDeviceContext(const StandardDeviceContext&) = delete;
    StandardDeviceContext& operator=(const StandardDeviceContext&) = delete;

    Size GetTextExtent(const std::wstring& text) override;
    TextMetrics GetTextMetrics() override;
    int DrawText(const std::wstring& text, const Rect& rect, unsigned format) override;
    void FillRect(const Rect& rect, const Brush& brush) override;
    void DrawPicture(const PicturePtr& picture, const Rect& rect, int width, int height) override;
    void DrawFrame(const Rect& rect) override;
    // A drawing surface has no paper: only the resolution is known.
    int GetDeviceCaps(int index) override;
    GdiObject SelectObject(const GdiObject& object) override;
    COLORREF SetBkColor(const COLORREF& colour) override;
    COLORREF SetTextColor(COLORREF colour) override;

    // tmHeight of the selected font.
    int GetTextHeight();
    const FontHandle& GetSelectedFont() const { return m_Font; }
    COLORREF GetTextColour() const { return m_TextColour; }

    // The font of a device context that was never given one: Times New Roman, size 3, regular.
    static const FontHandle& DefaultFont();

protected:
    // The surface; throws the system-error Exception with `line` when there is none.
    platform::graphics::ICanvas& Surface(std::uint32_t line);
    // Throws the surface's failure, if any, with `line`.
    void ThrowOnFailure(std::uint32_t line);

    std::unique_ptr<platform::graphics::ICanvas> m_DC;

private:
    FontHandle m_Font;
    PenHandle m_Pen;
    COLORREF m_TextColour = 0x000000;
    COLORREF m_BkColour = 0xFFFFFF;
};
