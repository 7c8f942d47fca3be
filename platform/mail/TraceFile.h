#pragma once
#include "base/Result.h"
#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::mail {

// The network trace of one session: every block sent and received, appended to a file as a
// hexadecimal dump with its text beside it. The file is created readable by owner and group only.
// While masked (the login exchange), the bytes sent are left out and only their count is written,
// so no account name or password ever reaches the file.
class TraceFile {
public:
    // Opens (creating when missing) the file for appending; kErrorTraceFailed when it cannot.
    static Result<std::shared_ptr<TraceFile>> Open(const std::filesystem::path& path);
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void Note(const std::string& text);
    void Data(bool sent, const void* data, std::size_t size);
    void SetMasked(bool masked) { masked_ = masked; }
    // Ends the trace: later entries are dropped (connections still hold the object).
    void Stop() { stopped_ = true; }

private:
    explicit TraceFile(fs::UniqueFd fd) : fd_(std::move(fd)) {}
    void Append(const std::string& text);

    fs::UniqueFd fd_;
    bool masked_ = false;
    bool stopped_ = false;
};

// Masks the sent data of a trace for the lifetime of the object (null trace: nothing).
class TraceMask {
public:
    explicit TraceMask(TraceFile* trace) : trace_(trace) {
        if (trace_) trace_->SetMasked(true);
    }
    ~TraceMask() {
        if (trace_) trace_->SetMasked(false);
    }
    TraceMask(const TraceMask&) = delete;
    TraceMask& operator=(const TraceMask&) = delete;

private:
    TraceFile* trace_;
};

}  // namespace platform::mail
