#pragma once
// A compact text of a parsed tree, for comparing trees in tables:
//   line(a b)         a line run and its words ("line@2(...)" with alignment 2)
//   "a b"             a word holding a space; \n and \t are written escaped
//   a+                a word the next one follows with no white space between them
//   <b> </b> <i> </i> <u> </u>   style switches; <font face=Arial size=3> and </font>
//   p  p-  p@2        a paragraph with its blank line, without it, with alignment 2
//   br  pagebreak  hr
//   img(src)
//   table(tr(td(...) th(...)))   "table[border=1]" with a border, "tr@3" and "td@2" with alignments
// Blocks are separated by spaces; nodes the dump does not know show as "?".
#include "service/html/HTMLBlockContainer.h"
#include "service/html/HTMLBold.h"
#include "service/html/HTMLBreak.h"
#include "service/html/HTMLFont.h"
#include "service/html/HTMLHorizontalRule.h"
#include "service/html/HTMLImage.h"
#include "service/html/HTMLInlineContainer.h"
#include "service/html/HTMLItalic.h"
#include "service/html/HTMLPageBreak.h"
#include "service/html/HTMLParagraph.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"
#include "service/html/HTMLText.h"
#include "service/html/HTMLUnderline.h"

#include <string>

namespace tvtest {

inline std::wstring DumpWord(const std::wstring& text) {
    std::wstring out;
    bool quote = text.empty();
    for (const wchar_t c : text) {
        if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\t') {
            out += L"\\t";
        } else {
            quote = quote || c == L' ' || c == L'(' || c == L')' || c == L'<' || c == L'>';
            out += c;
        }
    }
    return quote ? L"\"" + out + L"\"" : out;
}

std::wstring DumpNode(HTMLNode& node);

inline std::wstring DumpChildren(IHTMLContainer& container) {
    std::wstring out;
    for (unsigned i = 0; i < container.GetChildCount(); ++i) {
        if (i > 0) out += L' ';
        out += DumpNode(*container.GetChild(i));
    }
    return out;
}

inline std::wstring DumpNode(HTMLNode& node) {
    auto* pointer = &node;
    if (auto* text = dynamic_cast<HTMLText*>(pointer)) {
        return DumpWord(text->GetText()) + (text->JoinsNext() ? L"+" : L"");
    }
    if (auto* bold = dynamic_cast<HTMLBold*>(pointer)) return bold->IsClosing() ? L"</b>" : L"<b>";
    if (auto* italic = dynamic_cast<HTMLItalic*>(pointer)) return italic->IsClosing() ? L"</i>" : L"<i>";
    if (auto* underline = dynamic_cast<HTMLUnderline*>(pointer)) return underline->IsClosing() ? L"</u>" : L"<u>";
    if (auto* font = dynamic_cast<HTMLFont*>(pointer)) {
        if (font->IsClosing()) return L"</font>";
        std::wstring out = L"<font";
        if (!font->GetFace().empty()) out += L" face=" + DumpWord(font->GetFace());
        if (!font->GetSize().empty()) out += L" size=" + DumpWord(font->GetSize());
        return out + L">";
    }
    if (auto* line = dynamic_cast<HTMLInlineContainer*>(pointer)) {
        std::wstring out = L"line";
        if (line->GetAlignment() != 0) out += L"@" + std::to_wstring(line->GetAlignment());
        out += L"(";
        bool first = true;
        for (const auto& item : line->GetItems()) {
            if (!first) out += L' ';
            first = false;
            out += DumpNode(*item);
        }
        return out + L")";
    }
    if (auto* paragraph = dynamic_cast<HTMLParagraph*>(pointer)) {
        std::wstring out = paragraph->HasBlankLine() ? L"p" : L"p-";
        if (paragraph->GetAlignment() != 0) out += L"@" + std::to_wstring(paragraph->GetAlignment());
        return out;
    }
    if (dynamic_cast<HTMLBreak*>(pointer)) return L"br";
    if (dynamic_cast<HTMLPageBreak*>(pointer)) return L"pagebreak";
    if (dynamic_cast<HTMLHorizontalRule*>(pointer)) return L"hr";
    if (auto* image = dynamic_cast<HTMLImage*>(pointer)) return L"img(" + DumpWord(image->GetSrc()) + L")";
    if (auto* table = dynamic_cast<HTMLTable*>(pointer)) {
        const std::wstring border = table->GetBorder() ? L"[border=" + std::to_wstring(table->GetBorder()) + L"]" : L"";
        return L"table" + border + L"(" + DumpChildren(*table) + L")";
    }
    if (auto* row = dynamic_cast<HTMLTableRow*>(pointer)) {
        const std::wstring align = row->GetAlignment() ? L"@" + std::to_wstring(row->GetAlignment()) : L"";
        return L"tr" + align + L"(" + DumpChildren(*row) + L")";
    }
    if (auto* cell = dynamic_cast<HTMLTableCell*>(pointer)) {
        const std::wstring align = cell->GetAlignment() ? L"@" + std::to_wstring(cell->GetAlignment()) : L"";
        return (cell->IsHeader() ? L"th" : L"td") + align + L"(" + DumpChildren(*cell) + L")";
    }
    if (auto* block = dynamic_cast<HTMLBlockContainer*>(pointer)) return L"block(" + DumpChildren(*block) + L")";
    return L"?";
}

// The root's children.
inline std::wstring DumpTree(HTMLBlockContainer& root) { return DumpChildren(root); }

}  // namespace tvtest
