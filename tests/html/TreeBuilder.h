#pragma once
// Builds node trees for layout tests the way the parser links nodes: words and style switches go
// into the open line run (one is opened after any block node, with the alignment of a paragraph
// just before it); block nodes close the run.
//
//   TreeBuilder tree;
//   tree.Paragraph({{L"align", L"center"}}).Words(L"two words").Bold().Words(L"bold").Break();
//   PrintWithDocument(tree.Root(), L"fake", nullptr, 999, device->Opener());
#include "service/html/HTMLBlockContainer.h"
#include "service/html/HTMLBold.h"
#include "service/html/HTMLBreak.h"
#include "service/html/HTMLFont.h"
#include "service/html/HTMLHorizontalRule.h"
#include "service/html/HTMLInlineContainer.h"
#include "service/html/HTMLItalic.h"
#include "service/html/HTMLPageBreak.h"
#include "service/html/HTMLParagraph.h"
#include "service/html/HTMLText.h"
#include "service/html/HTMLUnderline.h"

#include <memory>
#include <sstream>
#include <string>

class TreeBuilder {
public:
    HTMLBlockContainer& Root() { return *root_; }
    std::shared_ptr<HTMLBlockContainer> RootPointer() const { return root_; }

    // One HTMLText per word of the text (split at spaces).
    TreeBuilder& Words(const std::wstring& text) {
        std::wistringstream words(text);
        for (std::wstring word; words >> word;) Item(std::make_shared<HTMLText>(word));
        return *this;
    }
    TreeBuilder& Item(std::shared_ptr<IHTMLInlineNode> item) {
        Run().AddItem(std::move(item));
        return *this;
    }
    TreeBuilder& Bold(bool closing = false) { return Item(std::make_shared<HTMLBold>(closing)); }
    TreeBuilder& Italic(bool closing = false) { return Item(std::make_shared<HTMLItalic>(closing)); }
    TreeBuilder& Underline(bool closing = false) { return Item(std::make_shared<HTMLUnderline>(closing)); }
    TreeBuilder& Font(const HTMLAttributes& attributes) { return Item(std::make_shared<HTMLFont>(attributes, false)); }
    TreeBuilder& EndFont() { return Item(std::make_shared<HTMLFont>(HTMLAttributes{}, true)); }

    TreeBuilder& Paragraph(const HTMLAttributes& attributes = {}) {
        auto paragraph = std::make_shared<HTMLParagraph>(attributes, !lastParagraph_);
        Block(paragraph);
        lastParagraph_ = paragraph;
        return *this;
    }
    TreeBuilder& Break() { return Block(std::make_shared<HTMLBreak>()); }
    TreeBuilder& PageBreak() { return Block(std::make_shared<HTMLPageBreak>(HTMLAttributes{}, false)); }
    TreeBuilder& Rule(const HTMLAttributes& attributes = {}) {
        return Block(std::make_shared<HTMLHorizontalRule>(attributes));
    }
    TreeBuilder& Block(std::shared_ptr<HTMLNode> block) {
        root_->AddChild(std::move(block));
        run_.reset();
        lastParagraph_.reset();
        return *this;
    }

    // The open run (opened when there is none).
    HTMLInlineContainer& Run() {
        if (!run_) {
            run_ = std::make_shared<HTMLInlineContainer>(lastParagraph_ ? lastParagraph_->GetAlignment() : 0);
            root_->AddChild(run_);
            lastParagraph_.reset();
        }
        return *run_;
    }

private:
    std::shared_ptr<HTMLBlockContainer> root_ = std::make_shared<HTMLBlockContainer>();
    std::shared_ptr<HTMLInlineContainer> run_;
    std::shared_ptr<HTMLParagraph> lastParagraph_;
};
