#include "platform/print/PrinterDevice.h"

#include "platform/graphics/DisplayListRecorder.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/PdfJob.h"
#include "platform/print/CupsDestination.h"
#include "platform/print/CupsDocumentSink.h"

#include <algorithm>

namespace platform::print {
namespace {

using graphics::PageSetup;

constexpr PageSetup kA4{21000, 29700, 0, 0, 0, 0};

// The size and margins of one named medium, when the printer has it.
bool FindMedia(const CupsDestination& destination, const std::string& media, PageSetup& paper) {
    cups_size_t size{};
    if (media.empty() || !cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, destination.Dest(), destination.Info(),
                                                 media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        return false;
    }
    if (size.width <= 0 || size.length <= 0) return false;
    paper = PageSetup{size.width, size.length, std::max(0, size.top), std::max(0, size.bottom),
                      std::max(0, size.left), std::max(0, size.right)};
    if (paper.left + paper.right >= paper.width || paper.top + paper.bottom >= paper.height) {
        paper.top = paper.bottom = paper.left = paper.right = 0;
    }
    return true;
}

// Landscape: the long edge across, the margins turned with the content (4 turns it a quarter
// counter-clockwise, 5 clockwise).
PageSetup Turn(const PageSetup& portrait, const std::string& orientation) {
    if (orientation == "4") {
        return PageSetup{portrait.height, portrait.width, portrait.left, portrait.right, portrait.bottom, portrait.top};
    }
    if (orientation == "5") {
        return PageSetup{portrait.height, portrait.width, portrait.right, portrait.left, portrait.top, portrait.bottom};
    }
    return portrait;
}

class PrinterDevice : public graphics::IDevice {
public:
    PrinterDevice(std::shared_ptr<CupsDestination> destination, const PageSetup& paper,
                  std::vector<PrintOption> jobOptions)
        : destination_(std::move(destination)), paper_(paper), jobOptions_(std::move(jobOptions)) {}

    PageSetup GetPageSetup() const override { return paper_; }
    std::vector<std::wstring> GetFontFamilies() override { return fonts_->Families(); }
    std::unique_ptr<graphics::IPageRecorder> RecordPage(const graphics::Rect&) override {
        return std::make_unique<graphics::DisplayListRecorder>(fonts_);
    }
    std::unique_ptr<graphics::IPrintJob> NewJob() override {
        return graphics::MakePdfJob(paper_, fonts_,
                                    std::make_unique<CupsDocumentSink>(destination_, jobOptions_, CUPS_FORMAT_PDF));
    }

private:
    std::shared_ptr<CupsDestination> destination_;
    PageSetup paper_;
    std::vector<PrintOption> jobOptions_;
    std::shared_ptr<graphics::FontEngine> fonts_ = std::make_shared<graphics::FontEngine>();
};

}  // namespace

Result<std::shared_ptr<graphics::IDevice>> OpenPrinterDevice(const std::string& printer,
                                                             const std::vector<PrintOption>& options) {
    auto found = CupsDestination::Find(printer);
    if (!found) return found.GetError();
    const std::shared_ptr<CupsDestination> destination = std::move(*found);

    std::string media, orientation;
    std::vector<PrintOption> jobOptions;
    for (const auto& option : options) {
        if (option.first == "orientation-requested") {
            orientation = option.second;
        } else if (option.first == "media") {
            media = option.second;
        } else if (option.first != "print-scaling" && destination->Supports(option)) {
            jobOptions.push_back(option);
        }
    }
    PageSetup paper = kA4;
    if (FindMedia(*destination, media, paper)) {
        jobOptions.emplace_back("media", media);
    } else if (ipp_attribute_t* fallback =
                   cupsFindDestDefault(CUPS_HTTP_DEFAULT, destination->Dest(), destination->Info(), "media")) {
        // Not cupsGetDestMediaDefault: on a PPD queue it answered Letter where media-default was A4.
        const char* name = ippGetString(fallback, 0, nullptr);
        if (!name || !FindMedia(*destination, name, paper)) paper = kA4;
    }
    jobOptions.emplace_back("print-scaling", "none");
    return std::shared_ptr<graphics::IDevice>(
        std::make_shared<PrinterDevice>(destination, Turn(paper, orientation), std::move(jobOptions)));
}

}  // namespace platform::print
