/*
 * Stores a word's UTF-8 bytes in a fixed 16-byte buffer, inline when short and in one heap block
 * of exactly its size otherwise. The last byte tells which form is used. View reads either form
 * back, and the destructor frees the block with the size stored beside its pointer.
 */
#include "service/html/WordText.h"

#include "base/Exception.h"

#include <cstring>
#include <memory>

static_assert(sizeof(WordText) == 16);

WordText::WordText(std::string_view text) {
    if (text.size() <= kInline) {
        std::memcpy(m_Bytes, text.data(), text.size());
        // An inline length is at most 15, so it can never equal kAllocated.
        m_Bytes[kInline] = static_cast<unsigned char>(text.size());
        return;
    }
    // The stored length is 32 bits, so longer text cannot be recorded.
    if (text.size() > UINT32_MAX) throw Exception(L"A word of more than 4 GB", TV_HERE);
    const auto size = static_cast<std::uint32_t>(text.size());
    char* allocation = std::allocator<char>().allocate(size);
    std::memcpy(allocation, text.data(), size);
    std::memcpy(m_Bytes, &allocation, sizeof allocation);
    std::memcpy(m_Bytes + sizeof allocation, &size, sizeof size);
    m_Bytes[kInline] = kAllocated;
}

WordText::~WordText() {
    if (IsAllocated()) std::allocator<char>().deallocate(Allocation(), AllocatedSize());
}

char* WordText::Allocation() const {
    char* allocation = nullptr;
    std::memcpy(&allocation, m_Bytes, sizeof allocation);
    return allocation;
}

std::uint32_t WordText::AllocatedSize() const {
    std::uint32_t size = 0;
    std::memcpy(&size, m_Bytes + sizeof(char*), sizeof size);
    return size;
}

std::string_view WordText::View() const {
    if (IsAllocated()) return {Allocation(), AllocatedSize()};
    return {reinterpret_cast<const char*>(m_Bytes), m_Bytes[kInline]};
}
