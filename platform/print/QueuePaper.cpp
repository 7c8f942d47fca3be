/*
 * Works out the paper a print job is laid out on and the options the job carries, from the options
 * stored for a queue and what the printer reports through the CUPS destination-info calls.
 * ChooseQueuePaper sorts the stored options: orientation and media are kept aside, print-scaling
 * is dropped, and each other option goes on the job only when the printer supports its value.
 * FindMedia then turns the stored media, or else the printer's "media" default, into a size with
 * margins. If neither gives one, the paper stays A4 with no border. The result is turned for
 * landscape last, after print-scaling=none has been added.
 */
#include "platform/print/QueuePaper.h"

#include <algorithm>
#include <string>

namespace platform::print {
namespace {

using graphics::PageSetup;

constexpr PageSetup kA4{21000, 29700, 0, 0, 0, 0};

// The size and margins of one named medium, when the printer has it.
bool FindMedia(cups_dest_t* dest, cups_dinfo_t* info, const std::string& media, PageSetup& paper) {
    cups_size_t size{};
    if (media.empty() ||
        !cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        return false;
    }
    if (size.width <= 0 || size.length <= 0) return false;
    // Negative margins count as zero.
    paper = PageSetup{size.width, size.length, std::max(0, size.top), std::max(0, size.bottom),
                      std::max(0, size.left), std::max(0, size.right)};
    // Margins that meet or pass the paper's size are dropped, all four at once: width 21000 with
    // left 11000 and right 10000 gives 21000 >= 21000, so the page gets no border at all.
    if (paper.left + paper.right >= paper.width || paper.top + paper.bottom >= paper.height) {
        paper.top = paper.bottom = paper.left = paper.right = 0;
    }
    return true;
}

// Landscape: the long edge across, the margins turned with the content (4 turns it a quarter
// counter-clockwise, 5 clockwise).
PageSetup Turn(const PageSetup& portrait, const std::string& orientation) {
    if (orientation == "4") {
        // Example: portrait 21000 x 29700 with top 100, bottom 200, left 300, right 400 becomes
        // 29700 x 21000 with top 300, bottom 400, left 200, right 100.
        return PageSetup{portrait.height, portrait.width, portrait.left, portrait.right, portrait.bottom, portrait.top};
    }
    if (orientation == "5") {
        // The same page turned the other way gets top 400, bottom 300, left 100, right 200.
        return PageSetup{portrait.height, portrait.width, portrait.right, portrait.left, portrait.top, portrait.bottom};
    }
    return portrait;
}

}  // namespace

QueuePaper ChooseQueuePaper(cups_dest_t* dest, cups_dinfo_t* info, const std::vector<PrintOption>& stored) {
    std::string media, orientation;
    QueuePaper chosen{kA4, {}};
    // A later "media" or "orientation-requested" entry replaces an earlier one. Repeated other
    // options are each forwarded.
    for (const auto& [name, value] : stored) {
        if (name == "orientation-requested") {
            orientation = value;
        } else if (name == "media") {
            media = value;
        } else if (name != "print-scaling" &&
                   cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, name.c_str(), value.c_str())) {
            chosen.jobOptions.emplace_back(name, value);
        }
    }
    // An empty or unknown stored media fails here. The printer's default size is then used, and no
    // media option is sent, so the printer applies its own default.
    if (FindMedia(dest, info, media, chosen.paper)) {
        chosen.jobOptions.emplace_back("media", media);
    } else if (ipp_attribute_t* fallback = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
        // Not cupsGetDestMediaDefault: on a PPD queue it answers Letter where media-default is A4.
        const char* name = ippGetString(fallback, 0, nullptr);
        if (!name || !FindMedia(dest, info, name, chosen.paper)) chosen.paper = kA4;
    }
    chosen.jobOptions.emplace_back("print-scaling", "none");
    chosen.paper = Turn(chosen.paper, orientation);
    return chosen;
}

}  // namespace platform::print
