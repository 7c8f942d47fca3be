/*
 * Reads the service's status pipe as a client. Open connects, and ReadMessage waits on both the
 * connection and the stop signal's descriptor, so Stop can end a read from another thread. Read
 * decodes the message into text.
 */
#include "common/PipeClient.h"

#include "base/Exception.h"
#include "common/NamedPipe.h"
#include "base/Strings.h"
#include "platform/ipc/PipeSocket.h"
#include "platform/ipc/WakeSignal.h"

#include <algorithm>
#include <cerrno>

PipeClient::PipeClient() : stop_(std::make_unique<platform::ipc::WakeSignal>()) {}

PipeClient::~PipeClient() { Close(); }

bool PipeClient::Open() {
    Close();
    try {
        connection_ = std::make_unique<platform::ipc::PipeConnection>(platform::ipc::PipeSocketPath(NamedPipe::kName));
    } catch (const Exception& e) {
        // These two codes mean no server is listening. Anything else is a real failure.
        if (e.GetCode() == ENOENT || e.GetCode() == ECONNREFUSED) return false;
        throw;
    }
    return true;
}

void PipeClient::Close() { connection_.reset(); }

void PipeClient::Stop() { stop_->Signal(); }

PipeClient::ReadResult PipeClient::ReadMessage(std::string& message, std::uint32_t timeoutMs) {
    if (!connection_) return ReadResult::Disconnected;
    using Status = platform::ipc::PipeConnection::ReadStatus;
    // 0xFFFFFFFF means wait forever (-1). Any other value is capped at the largest positive int.
    const int timeout = timeoutMs == 0xFFFFFFFF ? -1 : static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF));
    switch (connection_->Read(message, timeout, stop_->Descriptor())) {
    case Status::Message:
        return ReadResult::Line;
    case Status::TimedOut:
        return ReadResult::TimedOut;
    case Status::Woken:
        return ReadResult::Stopped;
    case Status::Closed:
        break;
    }
    // A closed server end drops the connection, so IsOpen turns false and later reads return
    // Disconnected at once.
    Close();
    return ReadResult::Disconnected;
}

PipeClient::ReadResult PipeClient::Read(std::wstring& line, std::uint32_t timeoutMs) {
    std::string message;
    const ReadResult result = ReadMessage(message, timeoutMs);
    // line is left unchanged unless a message was read.
    if (result == ReadResult::Line) line = DecodeUtf16LE(message);
    return result;
}
