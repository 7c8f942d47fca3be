#pragma once
#include "platform/graphics/LogicalFont.h"
#include "service/print/Pen.h"

#include <memory>

// A font as a device context holds it: an unchangeable snapshot, so a page keeps the font it was
// given even after the `Font` it came from is re-created.
using FontHandle = std::shared_ptr<const platform::graphics::LogicalFont>;
using PenHandle = std::shared_ptr<const Pen>;

// What SelectObject takes and gives back: a font, a pen, or nothing (a null handle). Handles
// compare by identity, like the system's; compare what they point to for equal contents.
class GdiObject {
public:
    GdiObject() = default;
    GdiObject(FontHandle font) : font_(std::move(font)) {}  // NOLINT: a handle converts implicitly
    GdiObject(PenHandle pen) : pen_(std::move(pen)) {}      // NOLINT

    const FontHandle& GetFont() const { return font_; }
    const PenHandle& GetPen() const { return pen_; }
    explicit operator bool() const { return font_ || pen_; }
    bool operator==(const GdiObject&) const = default;

private:
    FontHandle font_;
    PenHandle pen_;
};
