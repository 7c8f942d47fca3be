#pragma once
#include "service/print/Font.h"

#include <cstddef>
#include <memory>

// The document's stack of fonts. Copies share their entries, so copying, pushing and popping take
// constant time whatever the depth: the layout saves the stack before every block, and a text can
// leave thousands of font tags open.
class FontStack {
public:
    FontStack() = default;
    FontStack(const FontStack& other) = default;
    FontStack(FontStack&& other) noexcept = default;
    FontStack& operator=(const FontStack& other);
    FontStack& operator=(FontStack&& other) noexcept;
    ~FontStack();

    void Push(std::shared_ptr<Font> font);
    // The stack must not be empty.
    void Pop();
    const std::shared_ptr<Font>& Top() const;
    std::size_t Size() const { return m_Top ? m_Top->depth : 0; }
    void Clear();

private:
    struct Entry {
        std::shared_ptr<Font> font;
        std::shared_ptr<Entry> below;
        std::size_t depth = 0;
    };
    // Drops one reference to a chain of entries without recursing once per entry. Entries are
    // shared between copies and never changed while they are.
    static void Release(std::shared_ptr<Entry> entry) noexcept;

    std::shared_ptr<Entry> m_Top;
};
