#pragma once
#include "platform/ipc/IpcRoot.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::ipc {

// Socket path of a pipe name: "\\.\pipe\tavrelpipe" lives at <IPC root>/tavrelpipe.
std::filesystem::path PipeSocketPath(std::wstring_view pipeName);

// The server end of a message pipe: a listening AF_UNIX SOCK_SEQPACKET socket with at most one
// client at a time. Nothing ever blocks: clients are taken from the backlog when a message is
// sent or when the caller asks for the next client.
class PipeServer {
public:
    enum class SendResult { Sent, NoClient, ClientGone, ClientBusy };

    explicit PipeServer(const std::filesystem::path& socketPath);
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    ~PipeServer();

    // Sends one message to the client, taking a waiting client first when there is none. A
    // client that has closed its end is let go; a client whose buffer is full misses the message.
    SendResult Send(const void* data, std::size_t size);

    // Lets go of a client that has closed its end, then takes a waiting client if there is one.
    void Connect();

    bool HasClient() const { return client_.Valid(); }

private:
    bool AcceptWaitingClient();
    bool ClientHasGone() const;

    std::filesystem::path path_;
    UniqueFd listener_;
    UniqueFd client_;
};

// The client end: reads whole messages.
class PipeConnection {
public:
    enum class ReadStatus { Message, TimedOut, Closed, Woken };

    // Connects to the pipe's socket; throws the system-error Exception when it cannot (ENOENT or
    // ECONNREFUSED: no server).
    explicit PipeConnection(const std::filesystem::path& socketPath);
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    // Waits up to timeoutMs (negative: without limit) for the next message. When wakeFd is given,
    // its becoming readable ends the wait with Woken.
    ReadStatus Read(std::string& message, int timeoutMs, int wakeFd = -1);

    int Descriptor() const { return fd_.Get(); }

private:
    UniqueFd fd_;
};

}  // namespace platform::ipc
