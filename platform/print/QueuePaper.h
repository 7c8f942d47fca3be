#pragma once
// Inside platform/ and the printing programs only. Like CupsJob it needs nothing of ours beyond
// header-only types, so that libtavrelpdf can compile it in: the body, the PDF library and
// pagespool learn a queue's paper by the same rule.
#include "platform/graphics/PageSetup.h"
#include "platform/print/PrintOptions.h"

#include <cups/cups.h>

#include <vector>

namespace platform::print {

// The paper a job is laid out on and the options the job carries.
struct QueuePaper {
    graphics::PageSetup paper;            // 0.01 mm; landscape already turned
    std::vector<PrintOption> jobOptions;
};

// Paper: the stored "media" when the printer has it, else the printer's own default
// ("media-default"), with the printable margins the printer reports; a printer that reports no
// media (a raw queue) gets A4 without a border. "orientation-requested" 4 or 5 turns the paper and
// its margins: the pages are made landscape, and the option itself is not sent. Every other stored
// option the printer supports goes on the job, the rest are dropped; jobs also carry
// print-scaling=none, so the pages print 1:1.
QueuePaper ChooseQueuePaper(cups_dest_t* dest, cups_dinfo_t* info, const std::vector<PrintOption>& stored);

}  // namespace platform::print
