#include "service/html/PrintWithDocument.h"

#include "service/print/Document.h"

void PrintWithDocument(HTMLNode& root, const wchar_t* printerName, const PrinterDevMode* settings,
                       std::int32_t lastPage, const platform::print::DeviceOpener& open) {
    Document document(printerName, Margins{1000, 1000, 1000, 1000}, settings, open);
    const Rect rect = document.GetPageRect();
    // Drawing walks the tree from its top again, so it starts from the font state the layout
    // started from, not from the one an unclosed tag at the end left behind.
    const Document::FontState start = document.GetFontState();
    root.Layout(&document, &rect, rect.bottom, rect.right);
    document.StartDrawing(start);
    root.Draw(&document);
    document.Print(lastPage);
}
