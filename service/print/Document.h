#pragma once
#include "common/Brush.h"
#include "common/PrinterDevMode.h"
#include "platform/graphics/IDevice.h"
#include "platform/print/PrinterDevice.h"
#include "service/print/Font.h"
#include "service/print/FontList.h"
#include "service/print/FontStack.h"
#include "service/print/Margins.h"
#include "service/print/MetaFileDeviceContext.h"
#include "service/print/StandardDeviceContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One print job on one printer: the paper and margins, the pages (each recorded on its own
// MetaFileDeviceContext, created when something first goes there), the font stack and the line
// settings of rules and table borders. Its device-context operations go to the current page.
//
// Page geometry, with T, B, L, R the margins and W, H the paper: the layout area of every page is
// {0, 0, W - L - R, H - T - B}, and it is printed 1:1 with its origin L from the paper's left edge
// and T from its top edge.
class Document : private StandardDeviceContext {
public:
    // Opens the printer with the stored settings (null or empty: the printer's defaults; settings
    // the printer does not support are dropped), takes the larger of the printer's unprintable
    // border and the requested margin on each side, reads the printer's fonts and selects the
    // default font on page 1. The font switches start off.
    // Throws "NULL Printer name" (line 49) and the system-error Exception of a printer that cannot
    // be opened (line 68), both with the source file "document".
    Document(const wchar_t* printerName, const Margins& requested, const PrinterDevMode* settings,
             const platform::print::DeviceOpener& open = platform::print::OpenPrinterDevice);
    ~Document() override;

    // The device-context operations, on the current page (GetDeviceCaps: the printer's).
    Size GetTextExtent(const std::wstring& text) override;
    TextMetrics GetTextMetrics() override;
    int DrawText(const std::wstring& text, const Rect& rect, unsigned format) override;
    void FillRect(const Rect& rect, const Brush& brush) override;
    void DrawPicture(const PicturePtr& picture, const Rect& rect, int width, int height) override;
    void DrawFrame(const Rect& rect) override;
    int GetDeviceCaps(int index) override;
    GdiObject SelectObject(const GdiObject& object) override;
    COLORREF SetBkColor(const COLORREF& colour) override;
    COLORREF SetTextColor(COLORREF colour) override;

    // Prints pages 1 to lastPage as one job "Tavrel Message". With no page to print no job is
    // made. A failure cancels the job (nothing of it prints) and throws the system-error Exception
    // with the step's line, source file "document".
    void Print(std::int32_t lastPage);

    Size GetPhysicalPageSize();
    Margins GetPrintableMargins();
    void SetMinimumMargins(const Margins& margins);
    const Margins& GetMargins() const { return m_Margins; }
    Rect GetPageRect() const;

    void SetCurrentPage(std::uint32_t index) { m_CurrentPage = index; }
    std::uint32_t GetCurrentPage() const { return m_CurrentPage; }
    void NewPage();
    std::shared_ptr<MetaFileDeviceContext> GetPageContext();
    void AddPage();
    std::size_t GetPageCount() const { return m_Pages.size(); }

    void PushFont(std::shared_ptr<Font> font);
    void PopFont();
    std::shared_ptr<Font> GetCurrentFont() const { return m_FontStack.Top(); }
    // Saves the font stack and the bold, italic and underline switches, in constant time.
    void SaveFontState();
    // Puts back the saved stack and switches, re-creates the current font from them and selects it
    // on the current page (the text colour is not set again). So a block measured once with its
    // own switches, then moved to a new page, is measured and drawn again as it started.
    void RestoreFontState();
    // The font stack and the switches as a value, for a caller that keeps a state of its own while
    // the nodes below it save and restore. Setting one re-creates the current font from it and
    // selects it on the current page, as RestoreFontState does.
    struct FontState {
        FontStack stack;
        Font::Switches switches;
    };
    FontState GetFontState() const { return FontState{m_FontStack, Font::GetSwitches()}; }
    void SetFontState(const FontState& state);
    // Ends the layout: page 0 becomes current with `start` (the state taken before the layout)
    // selected and its colour set, and every other page gets the font and colour that its first
    // measure was taken in. The layout leaves each page with the state of its end, which drawing,
    // walking the tree from the top again, must not start from.
    void StartDrawing(const FontState& start);
    // A number for the font selected on the current page, by value: words keep it when they are
    // measured and are drawn in that font (DrawTextInFont). Numbers belong to this document; past
    // 65535 distinct fonts the answer is 0.
    std::uint16_t GetSelectedFontNumber();
    // DrawText in the font of a number from GetSelectedFontNumber, when the page has another one
    // selected; the page's own selection stays. 0 or a number this document did not give: the
    // selected font.
    int DrawTextInFont(std::uint16_t fontNumber, const std::wstring& text, const Rect& rect, unsigned format);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    const FontList& GetFontList() const { return m_FontList; }
    int GetTextHeight();

    void SetLineWidth(std::int32_t width) { m_LineWidth = width; }
    void SetLineBrush(const Brush& brush) { m_LineBrush = brush; }
    void DrawHLine(std::int32_t x, std::int32_t y, std::int32_t length);
    void DrawVLine(std::int32_t x, std::int32_t y, std::int32_t length);
    void FillRectangle(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
                       const Brush& brush);

private:
    void SelectCurrentFont();
    // Notes the current page's font and colour at its first measure of the layout.
    void NoteMeasure();

    // What a page's first measure was taken in.
    struct PageStart {
        FontHandle font;
        COLORREF colour = 0;
    };

    std::shared_ptr<platform::graphics::IDevice> m_Device;  // the printer
    FontList m_FontList;
    FontStack m_FontStack;
    FontStack m_SavedFontStack;
    Font::Switches m_SavedSwitches;
    std::vector<std::shared_ptr<MetaFileDeviceContext>> m_Pages;
    std::uint32_t m_CurrentPage = 0;
    std::int32_t m_LineWidth = 0;
    Brush m_LineBrush;
    Margins m_Margins;
    std::vector<PageStart> m_PageStarts;  // by page index; no font: nothing measured there
    bool m_Drawing = false;
    // The fonts words were measured in, numbered from 1; one entry per distinct font.
    std::vector<FontHandle> m_MeasuredFonts;
    std::map<platform::graphics::LogicalFont, std::uint16_t> m_FontNumbers;
    std::uint16_t m_LastFontNumber = 0;
};
