/*
 * Presents a CUPS destination as a graphics device. OpenPrinterDevice finds the destination and
 * lets ChooseQueuePaper settle the paper and job options. The device then records pages into
 * display lists and makes each job a PDF job streamed into a new CupsDocumentSink. One font engine
 * is shared by the recorders and jobs of a device, and every sink it makes shares the destination.
 */
#include "platform/print/PrinterDevice.h"

#include "platform/graphics/DisplayListRecorder.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/PdfJob.h"
#include "platform/print/CupsDestination.h"
#include "platform/print/CupsDocumentSink.h"
#include "platform/print/QueuePaper.h"

namespace platform::print {
namespace {

using graphics::PageSetup;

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
    // Each job gets its own sink, and so its own connection, with a copy of the job options.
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
    // Held by shared_ptr so that the destination stays alive as long as the device or any sink
    // still refers to it.
    const std::shared_ptr<CupsDestination> destination = std::move(*found);

    QueuePaper chosen = ChooseQueuePaper(destination->Dest(), destination->Info(), options);
    return std::shared_ptr<graphics::IDevice>(
        std::make_shared<PrinterDevice>(destination, chosen.paper, std::move(chosen.jobOptions)));
}

}  // namespace platform::print
