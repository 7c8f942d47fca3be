#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::ipc {
class PipeConnection;
class WakeSignal;
}

// The reading end of the service's status pipe: one 512-byte message per log line.
class PipeClient {
public:
    enum class ReadResult { Line, TimedOut, Disconnected, Stopped };

    PipeClient();
    PipeClient(const PipeClient&) = delete;
    PipeClient& operator=(const PipeClient&) = delete;
    ~PipeClient();

    // Connects to the pipe. False when the service's pipe is not there (the service is not
    // running); other failures throw the system-error Exception.
    bool Open();
    bool IsOpen() const { return connection_ != nullptr; }
    void Close();

    // Waits for the next line (timeoutMs 0xFFFFFFFF: without limit) and gives the message read as a
    // terminated UTF-16LE text. Disconnected when the service closed its end; the client then
    // stays closed.
    ReadResult Read(std::wstring& line, std::uint32_t timeoutMs = 0xFFFFFFFF);
    // The same, giving the message's bytes as they came.
    ReadResult ReadMessage(std::string& message, std::uint32_t timeoutMs = 0xFFFFFFFF);

    // From any thread: ends a waiting read, and every later one, with Stopped.
    void Stop();

private:
    std::unique_ptr<platform::ipc::PipeConnection> connection_;
    std::unique_ptr<platform::ipc::WakeSignal> stop_;
};
