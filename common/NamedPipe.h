#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ipc {
class PipeServer;
}

// The server end of the status pipe "\\.\pipe\tavrelpipe". One message per log line, always
// 512 bytes: the line's first 126 characters as UTF-16LE code units, a zero unit, zero fill.
class NamedPipe {
public:
    static constexpr const wchar_t* kName = L"\\\\.\\pipe\\tavrelpipe";
    static constexpr std::size_t kMessageSize = 512;
    static constexpr std::size_t kMaxUnits = 126;

    NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    ~NamedPipe();

    // Delivers one line to a connected client, if any; never waits for it.
    void Send(std::wstring_view line);
    // Writes one 512-byte message.
    void Write(std::wstring_view line);
    // Lets go of a client that has closed its end and readies the pipe for the next client.
    void Connect();

    // The 512 bytes that carry one line.
    static std::string Encode(std::wstring_view line);

private:
    std::unique_ptr<platform::ipc::PipeServer> server_;
};
