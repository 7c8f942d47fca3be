#pragma once
#include "StoredSettings.h"
#include "TiffPages.h"
#include "platform/fs/UniqueFd.h"

#include <cups/cups.h>

#include <memory>
#include <string>
#include <vector>

namespace pagespool {

// One print job of page images on a named CUPS printer: the pages are laid out on the paper the
// settings name (or the printer's default), kept as a PDF document in memory until the last one is
// done, and then sent as one job with the settings as its options. Failures throw Failure; a job
// that fails after it was created is cancelled.
class PageJob {
public:
    PageJob(const std::string& printer, std::vector<CupsOption> options);
    ~PageJob() = default;
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // Adds a page, fitted to the printable area of the paper and centred on it.
    void AddPage(const TiffPage& page);
    // Sends the job.
    void Print(const std::string& title);

private:
    struct Paper {
        double width, height;                     // points
        double left, top, right, bottom;          // printable margins in points
    };
    Paper FindPaper() const;

    struct DestDeleter {
        void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
    };
    struct InfoDeleter {
        void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
    };
    std::vector<CupsOption> options_;
    std::unique_ptr<cups_dest_t, DestDeleter> dest_;
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info_;
    Paper paper_{};
    platform::fs::UniqueFd output_;
    Surface document_;  // after output_: it writes there until it is destroyed
    int pages_ = 0;
};

}  // namespace pagespool
