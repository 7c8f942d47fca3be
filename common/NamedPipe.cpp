#include "common/NamedPipe.h"

#include "base/Strings.h"
#include "platform/ipc/PipeSocket.h"

NamedPipe::NamedPipe()
    : server_(std::make_unique<platform::ipc::PipeServer>(platform::ipc::PipeSocketPath(kName))) {}

NamedPipe::~NamedPipe() = default;

std::string NamedPipe::Encode(std::wstring_view line) {
    // A character outside the basic plane takes two units; a pair is never split.
    std::string message = EncodeUtf16LE(line, kMaxUnits);
    message.resize(kMessageSize, '\0');
    return message;
}

void NamedPipe::Send(std::wstring_view line) {
    // Without a client, or with one that has gone, the line does not go to the pipe.
    Write(line);
}

void NamedPipe::Write(std::wstring_view line) {
    const std::string message = Encode(line);
    server_->Send(message.data(), message.size());
}

void NamedPipe::Connect() { server_->Connect(); }
