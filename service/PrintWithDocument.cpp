/*
 * Prints an HTML tree in one pass: it lays the tree out on the pages of a document with equal
 * margins of 1000 on every side, draws it, and prints up to lastPage.
 */
#include "service/PrintWithDocument.h"

#include "service/Document.h"

void PrintWithDocument(HTMLNode& root, const wchar_t* printerName, const PrinterDevMode* settings,
                       std::int32_t lastPage, const platform::print::DeviceOpener& open) {
    Document document(printerName, Margins{1000, 1000, 1000, 1000}, settings, open);
    const Rect rect = document.GetPageRect();
    root.Layout(&document, &rect, rect.bottom, rect.right);
    // Layout may move the document's current page, so drawing starts again from the first page.
    document.SetCurrentPage(0);
    root.Draw(&document);
    document.Print(lastPage);
}
