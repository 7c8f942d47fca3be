#pragma once
// A document on the fake printer (A4, 10 mm margins: a content area of 19000 x 27700) and nodes of
// fixed size for laying out lines and blocks with round numbers. Fake metrics: a font of cell height
// h has ascent 4h/5, external leading h/10 and characters h/2 wide, so the default font (size 3,
// h 350) gives words of 175 a character, a space of 175, lines of 385 and an ascent of 280.
#include "TreeBuilder.h"
#include "service/print/Document.h"
#include "service/html/PrintWithDocument.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

constexpr int kPageWidth = 19000;
constexpr int kPageHeight = 27700;

// An image-like item: fixed width, space, height and ascent; records the weight of the current font
// at each layout and draw.
class FixedItem : public IHTMLInlineNode {
public:
    FixedItem(int width, int space, int height = 100, int ascent = 0)
        : width_(width), space_(space), height_(height), ascent_(ascent) {}

    Rect Layout(Document* document, const Rect* area, int, int) override {
        laidOutWeights.push_back(document->GetCurrentFont()->GetHandle()->weight);
        m_Rect = *area;
        return m_Rect;
    }
    void Draw(Document* document) override { drawnWeights.push_back(document->GetCurrentFont()->GetHandle()->weight); }
    int GetMinWidth(Document*) override { return width_; }
    int GetWidth(Document*) override { return width_; }
    int GetHeight(Document*) override { return height_; }
    int GetSpaceWidth(Document*) override { return space_; }
    int GetAscent(Document*) override { return ascent_; }

    std::vector<int> laidOutWeights;
    std::vector<int> drawnWeights;

private:
    int width_, space_, height_, ascent_;
};

// A block of fixed height that fills its rectangle black when drawn.
class FixedBlock : public IHTMLBlockNode {
public:
    explicit FixedBlock(int height) : height_(height) {}
    Rect Layout(Document*, const Rect* area, int, int) override {
        m_Rect = Rect{area->left, area->top, area->right, area->top + height_};
        return m_Rect;
    }
    void Draw(Document* document) override { document->FillRect(m_Rect, Brush::Black()); }
    int GetMinWidth(Document*) override { return 0; }

private:
    int height_;
};

struct LayoutTest : ::testing::Test {
    std::shared_ptr<tvtest::FakeDevice> device = tvtest::FakeDevice::Make();
    std::unique_ptr<Document> document;

    void SetUp() override {
        Font::ResetSwitches();
        document = std::make_unique<Document>(L"fake", Margins{1000, 1000, 1000, 1000}, nullptr, device->Opener());
    }
    void TearDown() override { Font::ResetSwitches(); }

    // Lays a run out in {left, top, right, top} on a page of the given height.
    Rect LayOut(HTMLNode& node, int left, int right, int top = 0, int pageHeight = kPageHeight) {
        const Rect area{left, top, right, top};
        return node.Layout(document.get(), &area, pageHeight, right - left);
    }

    // Prints the tree on the fake printer: the pages of the job.
    const std::vector<tvtest::FakePrintedPage>& Print(HTMLNode& root) {
        PrintWithDocument(root, L"fake", nullptr, 999, device->Opener());
        return device->Jobs().back().pages;
    }
};

// The text commands of a page, in order.
inline std::vector<platform::graphics::TextCommand> Texts(const platform::graphics::DrawCommands& commands) {
    std::vector<platform::graphics::TextCommand> texts;
    for (const auto& command : commands) {
        if (const auto* text = std::get_if<platform::graphics::TextCommand>(&command)) texts.push_back(*text);
    }
    return texts;
}
