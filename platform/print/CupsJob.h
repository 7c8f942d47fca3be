#pragma once
// Inside platform/ and the printing programs only. It needs nothing of ours beyond the descriptor
// loop, so that libtavrelpdf can compile it in without linking the service's libraries.
#include <cups/cups.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform::print {

// One CUPS job with one document, streamed over a connection of its own as a single Print-Job
// request: the server makes the job only once the whole document has arrived. A job whose sender
// is killed, or fails, or is destroyed before Finish, is never made, so nothing of it prints and
// nothing of it stays queued. After a failed call Status() and Reason() tell why. A server that
// takes nothing and answers nothing for a minute (stopped, not gone) fails the call, as one that is
// gone does.
class CupsJob {
public:
    // `dest` must outlive the job.
    explicit CupsJob(cups_dest_t* dest);
    ~CupsJob();
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    // Connects. False when the server cannot be reached (Connected() false) or the printer does
    // not take jobs now.
    bool Create();
    // Starts the request of the job titled `title`, with its options and its one document, of
    // `format` (CUPS_FORMAT_PDF, CUPS_FORMAT_RAW).
    bool StartDocument(const char* title, const char* format, int optionCount, cups_option_t* options);
    // Sends the next bytes of the document.
    bool Write(const char* data, std::size_t length);
    // Sends the whole file that `fd` reads, from its start.
    bool WriteFile(int fd);
    // Ends the document; the server makes the job now, and it is the server's to print.
    bool Finish();
    // Drops the connection; a job not finished is never made. Nothing when there is none.
    void Cancel();

    bool Connected() const { return http_ != nullptr; }
    // Between a successful StartDocument and Finish or Cancel.
    bool IsSending() const { return sending_; }
    // The job's number on the server: 0 until Finish succeeded.
    int Id() const { return id_; }
    // Why the last call failed: the server's status and its words.
    ipp_status_t Status() const { return status_; }
    const std::string& Reason() const { return reason_; }

private:
    struct HttpClose {
        void operator()(http_t* http) const { httpClose(http); }
    };
    // Keeps the status and words of the CUPS call that just failed.
    void KeepFailure();

    cups_dest_t* dest_;
    std::string uri_;       // the printer's address in the job's request
    std::string resource_;  // where on the server the request goes
    std::unique_ptr<http_t, HttpClose> http_;
    bool sending_ = false;
    int id_ = 0;
    ipp_status_t status_ = IPP_STATUS_OK;
    std::string reason_;
};

// Tests: how long a call waits for the server to take or give anything; nullopt restores the minute.
void SetWaitLimitForTesting(std::optional<std::chrono::milliseconds> limit);

}  // namespace platform::print
