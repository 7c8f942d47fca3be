/*
 * Records a message for one printer and prints it. The constructor opens the device, fixes the
 * margins and pushes the default font, which also creates page 0. Drawing and measuring calls go
 * to the current page's recording context; pages are created on demand as the current index moves
 * past the end. Measures during layout note each page's starting font so that StartDrawing can
 * replay from the same state. Print then plays the recorded pages, in order, into a single job.
 */
#include "service/print/Document.h"

#include "base/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr wchar_t kDocumentSource[] = L"document";
constexpr wchar_t kJobTitle[] = L"Tavrel Message";

}  // namespace

Document::Document(const wchar_t* printerName, const Margins& requested, const PrinterDevMode* settings,
                   const platform::print::DeviceOpener& open) {
    // A null or empty name is refused before the printer is opened or the switches are reset.
    if (!printerName || !*printerName) throw Exception(L"NULL Printer name", 49, kDocumentSource);
    // A bold, italic or underline left on by an earlier message must not carry over.
    Font::ResetSwitches();
    // Null settings pass an empty option list, so the printer uses its own defaults.
    auto opened = open(ToNarrow(printerName, CP_UTF8),
                       settings ? settings->GetCupsOptions() : std::vector<PrinterDevMode::Option>{});
    if (!opened) throw Exception(opened.GetError(), 68, kDocumentSource);
    m_Device = std::move(*opened);
    // The margins start as the printer's unprintable borders; the next call raises each side to
    // the requested value where that is larger.
    m_Margins = GetPrintableMargins();
    SetMinimumMargins(requested);
    // The list must be filled before the first Font is built, because the face is matched against
    // these families; Fill throws when the printer reports none.
    m_FontList.Fill(m_Device.get());
    // GetPageContext inside PushFont creates page 0, which gets this font and colour. PopFont
    // never removes this bottom entry.
    PushFont(std::make_shared<Font>(m_FontList, L"Times New Roman", Colour(L"black"), L"3"));
}

Document::~Document() {
    // Fonts first, then the pages (an unprinted recording is thrown away), then the printer.
    m_FontStack.Clear();
    m_SavedFontStack.Clear();
    m_Pages.clear();
    m_Device.reset();
}

Size Document::GetTextExtent(const std::wstring& text) {
    // Recorded before measuring, so the page's first measure keeps the font and colour it was
    // taken in.
    NoteMeasure();
    return GetPageContext()->GetTextExtent(text);
}
TextMetrics Document::GetTextMetrics() {
    NoteMeasure();
    return GetPageContext()->GetTextMetrics();
}
int Document::DrawText(const std::wstring& text, const Rect& rect, unsigned format) {
    return GetPageContext()->DrawText(text, rect, format);
}
void Document::FillRect(const Rect& rect, const Brush& brush) { GetPageContext()->FillRect(rect, brush); }
void Document::DrawPicture(const PicturePtr& picture, const Rect& rect, int width, int height) {
    GetPageContext()->DrawPicture(picture, rect, width, height);
}
void Document::DrawFrame(const Rect& rect) { GetPageContext()->DrawFrame(rect); }
GdiObject Document::SelectObject(const GdiObject& object) { return GetPageContext()->SelectObject(object); }
COLORREF Document::SetBkColor(const COLORREF& colour) { return GetPageContext()->SetBkColor(colour); }
COLORREF Document::SetTextColor(COLORREF colour) { return GetPageContext()->SetTextColor(colour); }

// Example: paper width 21000 with left and right borders of 500 gives HORZRES 20000 and HORZSIZE
// 200 (mm). Unknown indices answer 0.
int Document::GetDeviceCaps(int index) {
    // The printer as a device of 2540 dots per inch, so its units are those of the layout.
    const platform::graphics::PageSetup paper = m_Device->GetPageSetup();
    const std::int32_t printableWidth = paper.width - paper.left - paper.right;
    const std::int32_t printableHeight = paper.height - paper.top - paper.bottom;
    switch (index) {
    case HORZSIZE: return printableWidth / 100;
    case VERTSIZE: return printableHeight / 100;
    case HORZRES: return printableWidth;
    case VERTRES: return printableHeight;
    case LOGPIXELSX:
    case LOGPIXELSY: return 2540;
    case PHYSICALWIDTH: return paper.width;
    case PHYSICALHEIGHT: return paper.height;
    case PHYSICALOFFSETX: return paper.left;
    case PHYSICALOFFSETY: return paper.top;
    default: return 0;
    }
}

Size Document::GetPhysicalPageSize() {
    return Size{GetDeviceCaps(PHYSICALWIDTH), std::abs(GetDeviceCaps(PHYSICALHEIGHT))};
}

// Built in Margins' order: top, bottom, left, right. Example: paper height 29700, top offset 400,
// printable height 28900 gives a bottom border of 400.
Margins Document::GetPrintableMargins() {
    const Size paper = GetPhysicalPageSize();
    const std::int32_t offX = std::abs(GetDeviceCaps(PHYSICALOFFSETX));
    const std::int32_t offY = std::abs(GetDeviceCaps(PHYSICALOFFSETY));
    const std::int32_t resX = std::abs(GetDeviceCaps(HORZRES));
    const std::int32_t resY = std::abs(GetDeviceCaps(VERTRES));
    return Margins{offY, paper.cy - offY - resY, offX, paper.cx - offX - resX};
}

// Each side is raised independently and never lowered. Example: printer top 400 and requested 1000
// gives 1000; requested 200 keeps 400.
void Document::SetMinimumMargins(const Margins& margins) {
    m_Margins.top = std::max(m_Margins.top, margins.top);
    m_Margins.bottom = std::max(m_Margins.bottom, margins.bottom);
    m_Margins.left = std::max(m_Margins.left, margins.left);
    m_Margins.right = std::max(m_Margins.right, margins.right);
}

Rect Document::GetPageRect() const {
    const platform::graphics::PageSetup paper = m_Device->GetPageSetup();
    return Rect{0, 0, paper.width - m_Margins.left - m_Margins.right, paper.height - m_Margins.top - m_Margins.bottom};
}

void Document::AddPage() {
    const platform::graphics::PageSetup paper = m_Device->GetPageSetup();
    const auto [top, bottom, left, right] = m_Margins;
    const Rect frame{0, 0, paper.width - 2 * (left + right), paper.height - 2 * (top + bottom)};
    m_Pages.push_back(std::make_shared<MetaFileDeviceContext>(*m_Device, frame));
}

// Every missing page up to the current index is appended. Example: one page with current index 3
// adds three pages, indices 1 to 3.
std::shared_ptr<MetaFileDeviceContext> Document::GetPageContext() {
    while (m_CurrentPage >= m_Pages.size()) AddPage();
    return m_Pages[m_CurrentPage];
}

// The new page starts in the current font and colour, so text continues as it was.
void Document::NewPage() {
    ++m_CurrentPage;
    const auto page = GetPageContext();
    page->SelectObject(GetCurrentFont()->GetHandle());
    page->SetTextColor(GetCurrentFont()->GetColour().GetValue());
}

// The colour and handle go to the current page before the font joins the stack.
void Document::PushFont(std::shared_ptr<Font> font) {
    const auto page = GetPageContext();
    page->SetTextColor(font->GetColour().GetValue());
    page->SelectObject(font->GetHandle());
    m_FontStack.Push(std::move(font));
}

void Document::PopFont() {
    // A stack of one is left as it is, so GetCurrentFont always has a top.
    if (m_FontStack.Size() <= 1) return;
    m_FontStack.Pop();
    const auto page = GetPageContext();
    page->SetTextColor(GetCurrentFont()->GetColour().GetValue());
    page->SelectObject(GetCurrentFont()->GetHandle());
}

void Document::SaveFontState() {
    m_SavedFontStack = m_FontStack;
    m_SavedSwitches = Font::GetSwitches();
}

void Document::RestoreFontState() {
    // Without this test, a restore before any save would set an empty stack.
    if (m_SavedFontStack.Size() == 0) return;  // nothing saved yet: the stack is never emptied
    SetFontState(FontState{m_SavedFontStack, m_SavedSwitches});
}

void Document::SetFontState(const FontState& state) {
    if (state.stack.Size() == 0) return;
    m_FontStack = state.stack;
    // The font objects are shared with the stack's copies: a switch applied after the state was
    // taken re-created the current one, so it is made again from the state's switches.
    Font::SetSwitches(state.switches);
    GetCurrentFont()->Create();
    SelectCurrentFont();
}

// The switch is process-wide, but only the current font is re-created. The page is given the new
// handle because it keeps the old one otherwise.
void Document::SetBold(bool on) {
    GetCurrentFont()->SetBold(on);
    SelectCurrentFont();
}

void Document::SetItalic(bool on) {
    GetCurrentFont()->SetItalic(on);
    SelectCurrentFont();
}

void Document::SetUnderline(bool on) {
    GetCurrentFont()->SetUnderline(on);
    SelectCurrentFont();
}

void Document::SelectCurrentFont() { GetPageContext()->SelectObject(GetCurrentFont()->GetHandle()); }

int Document::GetTextHeight() {
    NoteMeasure();
    return GetPageContext()->GetTextHeight();
}

// Only the first measure of each page during layout is noted. Pages skipped by the index get empty
// entries, meaning nothing was measured there.
void Document::NoteMeasure() {
    if (m_Drawing) return;
    if (m_CurrentPage >= m_PageStarts.size()) m_PageStarts.resize(m_CurrentPage + 1);
    PageStart& start = m_PageStarts[m_CurrentPage];
    if (start.font) return;
    const auto page = GetPageContext();
    start = PageStart{page->GetSelectedFont(), page->GetTextColour()};
}

void Document::StartDrawing(const FontState& start) {
    // Set first, so the measures made while drawing do not overwrite the noted starts.
    m_Drawing = true;
    // Page 0 is skipped because it receives `start` below. Pages with no noted measure keep
    // whatever they were left with.
    for (std::size_t i = 1; i < m_Pages.size() && i < m_PageStarts.size(); ++i) {
        if (!m_PageStarts[i].font) continue;
        m_Pages[i]->SelectObject(m_PageStarts[i].font);
        m_Pages[i]->SetTextColor(m_PageStarts[i].colour);
    }
    SetCurrentPage(0);
    SetFontState(start);
    GetPageContext()->SetTextColor(GetCurrentFont()->GetColour().GetValue());
}

// Numbers start at 1, and 0 means no number. Fonts are matched by value, so two handles with equal
// contents share a number; the first distinct font gets 1.
std::uint16_t Document::GetSelectedFontNumber() {
    const FontHandle& font = GetPageContext()->GetSelectedFont();
    // Runs of words share one font: the last number answers most asks without a look-up.
    if (m_LastFontNumber != 0) {
        const FontHandle& last = m_MeasuredFonts[m_LastFontNumber - 1];
        if (last == font || *last == *font) return m_LastFontNumber;
    }
    if (const auto found = m_FontNumbers.find(*font); found != m_FontNumbers.end()) {
        m_LastFontNumber = found->second;
        return m_LastFontNumber;
    }
    // Once 65535 fonts are numbered, any new font gets 0, which DrawTextInFont treats as the
    // selected font.
    if (m_MeasuredFonts.size() >= UINT16_MAX) return 0;
    m_MeasuredFonts.push_back(font);
    m_LastFontNumber = static_cast<std::uint16_t>(m_MeasuredFonts.size());
    m_FontNumbers.emplace(*font, m_LastFontNumber);
    return m_LastFontNumber;
}

int Document::DrawTextInFont(std::uint16_t fontNumber, const std::wstring& text, const Rect& rect, unsigned format) {
    const auto page = GetPageContext();
    // An unknown number draws in whatever the page has selected.
    if (fontNumber == 0 || fontNumber > m_MeasuredFonts.size()) return page->DrawText(text, rect, format);
    const FontHandle& measured = m_MeasuredFonts[fontNumber - 1];
    const FontHandle& selected = page->GetSelectedFont();
    if (measured == selected || *measured == *selected) return page->DrawText(text, rect, format);
    // The measured font is selected only for this text, then the previous font is put back so the
    // page's selection is unchanged.
    const GdiObject previous = page->SelectObject(measured);
    const int height = page->DrawText(text, rect, format);
    page->SelectObject(previous);
    return height;
}

void Document::DrawHLine(std::int32_t x, std::int32_t y, std::int32_t length) {
    // A line is a filled rectangle m_LineWidth thick, running right of and below (x, y).
    FillRectangle(x, x + length, y, y + m_LineWidth, m_LineBrush);
}

void Document::DrawVLine(std::int32_t x, std::int32_t y, std::int32_t length) {
    FillRectangle(x, x + m_LineWidth, y, y + length, m_LineBrush);
}

void Document::FillRectangle(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
                             const Brush& brush) {
    // The arguments come as left, right, top, bottom and are reordered into Rect's left, top,
    // right, bottom.
    FillRect(Rect{left, top, right, bottom}, brush);
}

void Document::Print(std::int32_t lastPage) {
    // lastPage of 0 or less prints nothing, and larger values are capped at the page count.
    // Example: 3 pages with lastPage 5 gives 3.
    const std::size_t count = lastPage <= 0 ? 0 : std::min(m_Pages.size(), static_cast<std::size_t>(lastPage));
    // A job without pages would print a blank sheet or be refused as an empty document.
    if (count == 0) return;
    // Destroying the job before End succeeded cancels it, so a failure prints nothing.
    const auto job = m_Device->NewJob();
    // A failed step throws with the number given to it and the source "document".
    const auto check = [](const platform::Result<void>& step, std::uint32_t line) {
        if (!step) throw Exception(step.GetError(), line, kDocumentSource);
    };
    check(job->Start(kJobTitle), 96);
    // The layout area goes L from the paper's left edge and T from its top edge.
    const platform::graphics::Point origin{m_Margins.left, m_Margins.top};
    for (std::size_t i = 0; i < count; ++i) {
        check(job->StartPage(), 109);
        // Close ends the page's recording and gives the metafile to play; pages past count are
        // never closed here.
        const std::shared_ptr<MetaFile> page = m_Pages[i]->Close();
        check(job->PlayPage(page->GetHandle(), origin), 126);
        check(job->EndPage(), 131);
    }
    check(job->End(), 137);
}
