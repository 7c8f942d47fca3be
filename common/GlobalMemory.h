#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A block of bytes handed between the mail libraries, images, exported messages and the clipboard.
// The block is always zero-filled when allocated; the flags are kept for callers that pass them.
enum GlobalMemoryFlags : unsigned {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
};

class GlobalMemory {
public:
    // Allocation failure throws the system-error Exception (ENOMEM).
    GlobalMemory(unsigned flags, std::size_t size);
    // Takes over an existing block.
    explicit GlobalMemory(std::vector<unsigned char> bytes);
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;

    std::size_t GetSize() const { return bytes_.size(); }
    unsigned char* GetData() { return bytes_.data(); }
    const unsigned char* GetData() const { return bytes_.data(); }
    std::string_view GetBytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    // Hands the block over; the object is empty afterwards.
    std::vector<unsigned char> Detach() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
};

// Scoped access to a block's bytes.
class GlobalMemoryLock {
public:
    explicit GlobalMemoryLock(GlobalMemory& memory) : pointer_(memory.GetData()) {}
    GlobalMemoryLock(const GlobalMemoryLock&) = delete;
    GlobalMemoryLock& operator=(const GlobalMemoryLock&) = delete;
    void* GetPointer() const { return pointer_; }

private:
    void* pointer_;
};

// The whole file in a new block. An empty file, a file that cannot be opened or a short read throws
// the system-error Exception (an empty file with ENODATA).
std::shared_ptr<GlobalMemory> ReadFileIntoGlobalMemory(std::wstring_view path);
