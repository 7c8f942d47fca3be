#pragma once
// Inside platform/ and the printing programs only. It needs nothing of ours beyond the descriptor
// loop, so that libtavrelpdf can compile it in without linking the service's libraries.
#include <cups/cups.h>

#include <cstddef>
#include <memory>

namespace platform::print {

// One CUPS job with one document, streamed over a connection of its own. A job destroyed before
// Finish succeeded drops the connection (the scheduler then discards the unfinished document) and
// is cancelled, so nothing of a failed job prints. After a failed call cupsLastError() and
// cupsLastErrorString() tell why, until the job is cancelled.
class CupsJob {
public:
    // `dest` and `info` must outlive the job.
    CupsJob(cups_dest_t* dest, cups_dinfo_t* info);
    ~CupsJob();
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    // Connects and creates the job with the title and options. False when the server cannot be
    // reached (Connected() false) or refuses the job.
    bool Create(const char* title, int optionCount, cups_option_t* options);
    // Starts the job's one document, of `format` (CUPS_FORMAT_PDF, CUPS_FORMAT_RAW).
    bool StartDocument(const char* title, const char* format);
    // Sends the next bytes of the document.
    bool Write(const char* data, std::size_t length);
    // Sends the whole file that `fd` reads, from its start.
    bool WriteFile(int fd);
    // Ends the document; the job is then the server's to print.
    bool Finish();
    // Drops the connection and cancels the job unless it was finished; nothing when there is none.
    void Cancel();

    bool Connected() const { return http_ != nullptr; }
    // The job's number on the server; 0 before it is created and after it is cancelled.
    int Id() const { return id_; }

private:
    struct HttpClose {
        void operator()(http_t* http) const { httpClose(http); }
    };

    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    std::unique_ptr<http_t, HttpClose> http_;
    int id_ = 0;
    bool finished_ = false;
};

}  // namespace platform::print
