#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// A word's UTF-8 text in 16 bytes: up to 15 bytes of it are kept in the object itself, a longer
// word in one allocation of its own size. A long mail has tens of thousands of words, and a
// std::string would make each of their nodes 16 bytes bigger.
class WordText {
public:
    explicit WordText(std::string_view text);
    WordText(const WordText&) = delete;
    WordText& operator=(const WordText&) = delete;
    ~WordText();

    std::string_view View() const;

private:
    static constexpr std::size_t kInline = 15;
    static constexpr unsigned char kAllocated = 0xFF;
    // Inline: the text, then its length in the last byte. Allocated: the pointer and the 32-bit
    // length at the start, kAllocated in the last byte.
    bool IsAllocated() const { return m_Bytes[kInline] == kAllocated; }
    char* Allocation() const;
    std::uint32_t AllocatedSize() const;

    alignas(char*) unsigned char m_Bytes[kInline + 1] = {};
};
