#include "common/PipeClient.h"

#include "common/Exception.h"
#include "common/NamedPipe.h"
#include "common/Strings.h"
#include "platform/ipc/PipeSocket.h"

#include <algorithm>
#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

PipeClient::PipeClient() {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) TV_THROW_ERRNO();
}

PipeClient::~PipeClient() {
    Close();
    ::close(stopFd_);
}

bool PipeClient::Open() {
    Close();
    try {
        connection_ = std::make_unique<platform::ipc::PipeConnection>(platform::ipc::PipeSocketPath(NamedPipe::kName));
    } catch (const Exception& e) {
        if (e.GetCode() == ENOENT || e.GetCode() == ECONNREFUSED) return false;
        throw;
    }
    return true;
}

void PipeClient::Close() { connection_.reset(); }

void PipeClient::Stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof(one));
}

PipeClient::ReadResult PipeClient::ReadMessage(std::string& message, std::uint32_t timeoutMs) {
    if (!connection_) return ReadResult::Disconnected;
    using Status = platform::ipc::PipeConnection::ReadStatus;
    const int timeout = timeoutMs == 0xFFFFFFFF ? -1 : static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF));
    switch (connection_->Read(message, timeout, stopFd_)) {
    case Status::Message:
        return ReadResult::Line;
    case Status::TimedOut:
        return ReadResult::TimedOut;
    case Status::Woken:
        return ReadResult::Stopped;
    case Status::Closed:
        break;
    }
    Close();
    return ReadResult::Disconnected;
}

PipeClient::ReadResult PipeClient::Read(std::wstring& line, std::uint32_t timeoutMs) {
    std::string message;
    const ReadResult result = ReadMessage(message, timeoutMs);
    if (result == ReadResult::Line) line = DecodeUtf16LE(message);
    return result;
}
