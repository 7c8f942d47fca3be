#pragma once
#include "common/Brush.h"
#include "base/Strings.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextMetrics.h"
#include "service/print/GdiObject.h"

#include <memory>
#include <string>

using platform::graphics::Picture;
using platform::graphics::Rect;
using platform::graphics::Size;
using platform::graphics::TextMetrics;
// A loaded picture, shared by the node that holds it and the pages that show it.
using PicturePtr = std::shared_ptr<const Picture>;

// DrawText format flags. Text is always drawn as written ("&" is no mnemonic prefix).
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_NOPREFIX = 0x0800;

// GetDeviceCaps indices. A device answers in 0.01 mm, as a device of 2540 dots per inch would.
constexpr int HORZSIZE = 4;          // printable width in mm
constexpr int VERTSIZE = 6;          // printable height in mm
constexpr int HORZRES = 8;           // printable width
constexpr int VERTRES = 10;          // printable height
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;   // paper width
constexpr int PHYSICALHEIGHT = 111;  // paper height
constexpr int PHYSICALOFFSETX = 112; // unprintable border on the left
constexpr int PHYSICALOFFSETY = 113; // unprintable border at the top

// The renderer's only way to draw and measure. Rectangles are in 0.01 mm with y growing
// downwards, the tree's coordinates. Every operation turns a failure into an Exception.
class IDeviceContext {
public:
    virtual ~IDeviceContext() = default;

    // cx: the advance width of the text in the selected font, spaces included; cy: tmHeight.
    virtual Size GetTextExtent(const std::wstring& text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;
    // One line of the text in the selected font and text colour, the cell's top-left corner at the
    // rectangle's top-left, clipped to the rectangle unless DT_NOCLIP; returns the text's height.
    virtual int DrawText(const std::wstring& text, const Rect& rect, unsigned format) = 0;
    virtual void FillRect(const Rect& rect, const Brush& brush) = 0;
    // The whole picture scaled into the rectangle; width and height are its own size in 0.01 mm.
    virtual void DrawPicture(const PicturePtr& picture, const Rect& rect, int width, int height) = 0;
    // A two-tone frame: black left and top bars, grey right and bottom bars, 0.34 mm thick.
    virtual void DrawFrame(const Rect& rect) = 0;
    virtual int GetDeviceCaps(int index) = 0;
    // Returns the object of the same kind (font or pen) that was selected before.
    virtual GdiObject SelectObject(const GdiObject& object) = 0;
    virtual COLORREF SetBkColor(const COLORREF& colour) = 0;
    virtual COLORREF SetTextColor(COLORREF colour) = 0;
};
