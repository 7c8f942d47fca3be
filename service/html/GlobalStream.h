#pragma once
#include <optional>
#include <string_view>

class GlobalMemory;

// A read-only stream over a GlobalMemory block, through which a picture is loaded from a
// downloaded or embedded image. It does not own the block, which must outlive it.
class GlobalStream {
public:
    // A null block throws Exception "CreateStreamOnHGlobal failure".
    explicit GlobalStream(const GlobalMemory* block);
    ~GlobalStream();
    GlobalStream(const GlobalStream&) = delete;
    GlobalStream& operator=(const GlobalStream&) = delete;

    // The bytes the stream reads; nothing once released.
    std::optional<std::string_view> Get() const { return bytes_; }
    void Release();

private:
    std::optional<std::string_view> bytes_;
};
