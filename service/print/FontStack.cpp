#include "service/print/FontStack.h"

#include <utility>

FontStack& FontStack::operator=(const FontStack& other) {
    Release(std::exchange(m_Top, other.m_Top));
    return *this;
}

FontStack& FontStack::operator=(FontStack&& other) noexcept {
    if (this != &other) Release(std::exchange(m_Top, std::move(other.m_Top)));
    return *this;
}

FontStack::~FontStack() { Release(std::move(m_Top)); }

void FontStack::Push(std::shared_ptr<Font> font) {
    const std::size_t depth = Size() + 1;
    m_Top = std::make_shared<Entry>(Entry{std::move(font), std::move(m_Top), depth});
}

void FontStack::Pop() { m_Top = m_Top->below; }

const std::shared_ptr<Font>& FontStack::Top() const { return m_Top->font; }

void FontStack::Clear() { Release(std::move(m_Top)); }

void FontStack::Release(std::shared_ptr<Entry> entry) noexcept {
    // The destructor of the last reference to an entry would release the entry below it from
    // inside itself; a deep stack would overflow the call stack. Take the chain apart from the top.
    while (entry && entry.use_count() == 1) {
        std::shared_ptr<Entry> below = std::move(entry->below);
        entry = std::move(below);
    }
}
