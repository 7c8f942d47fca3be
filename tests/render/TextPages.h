#pragma once
// A tree for printing tests: one word at the top-left of each page, in the document's current
// font; laid out and drawn the way nodes do it, with NewPage between pages.
#include "service/print/Document.h"
#include "service/html/HTMLNode.h"

#include <string>
#include <vector>

class TextPages : public HTMLNode {
public:
    explicit TextPages(std::vector<std::wstring> words) : words_(std::move(words)) {}

    Rect Layout(Document* document, const Rect* area, int, int) override {
        Walk(document, nullptr);
        m_Rect = *area;
        return m_Rect;
    }
    void Draw(Document* document) override { Walk(document, &m_Rect); }
    int GetMinWidth(Document*) override { return 0; }

private:
    void Walk(Document* document, const Rect* drawIn) {
        for (std::size_t i = 0; i < words_.size(); ++i) {
            if (i > 0) document->NewPage();
            const Size size = document->GetTextExtent(words_[i]);
            if (drawIn) document->DrawText(words_[i], {0, 0, size.cx, size.cy}, 0);
        }
    }

    std::vector<std::wstring> words_;
};
