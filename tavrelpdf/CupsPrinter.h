#pragma once
#include "Render.h"
#include "platform/print/QueuePaper.h"

#include <cups/cups.h>

#include <memory>
#include <string>

namespace tavrelpdf {

// One CUPS destination and what it can do, looked up by name.
class CupsPrinter {
public:
    // Null when there is no printer of that name (an empty name is no printer), or when the print
    // server does not answer; `unreachable` (when given) then tells the two apart.
    static std::unique_ptr<CupsPrinter> Find(const std::string& name, bool* unreachable = nullptr);
    ~CupsPrinter();
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    // The printer's own default paper, learnt as the body of a message learns it; A4 when it
    // names none.
    PaperSize DefaultPaper() const;

    // Sends the PDF document read from `fd` (from its start) as one job with the title and the
    // options that go with the default paper (printed 1:1). A job that fails after it was created
    // is cancelled. Returns a TavrelPdfError code.
    int PrintPdf(const std::string& title, int fd);

private:
    explicit CupsPrinter(cups_dest_t* dest);
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    platform::print::QueuePaper paper_;
};

}  // namespace tavrelpdf
