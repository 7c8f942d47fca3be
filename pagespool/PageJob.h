#pragma once
#include "StoredSettings.h"
#include "TiffPages.h"
#include "platform/fs/UniqueFd.h"
#include "platform/print/CupsDestination.h"

#include <memory>
#include <string>
#include <vector>

namespace pagespool {

// One print job of page images on a named CUPS printer: the pages are laid out on the paper the
// body of a message would get with the same stored settings (ChooseQueuePaper: the stored or the
// printer's default medium, turned for landscape), kept as a PDF document in memory until the last
// one is done, and then sent as one job with the options the printer takes. Failures throw
// Failure; a job that fails after it was created is cancelled.
class PageJob {
public:
    PageJob(const std::string& printer, const std::vector<CupsOption>& stored);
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

    std::shared_ptr<platform::print::CupsDestination> destination_;
    std::vector<CupsOption> options_;
    Paper paper_{};
    platform::fs::UniqueFd output_;
    Surface document_;  // after output_: it writes there until it is destroyed
    int pages_ = 0;
};

}  // namespace pagespool
