/*
 * Builds the PDF-file device: recorders make display lists measured by one FontEngine, which the
 * device, its recorders and its jobs share. Each job plays them through MakePdfJob into a
 * FileSink. The sink writes a temporary file beside the target and puts it in the target's place
 * only when Close commits, so an unclosed job leaves the target untouched.
 */
#include "platform/graphics/PdfFileDevice.h"

#include "platform/fs/FileReplacement.h"
#include "platform/graphics/DisplayListRecorder.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/PdfJob.h"

#include <optional>
#include <string_view>

namespace platform::graphics {
namespace {

// Writes the document beside the file and puts it in the file's place when it is complete.
class FileSink : public IDocumentSink {
public:
    explicit FileSink(std::filesystem::path file) : file_(std::move(file)) {}

    Result<void> Open(std::wstring_view) override {
        fs::FileReplacement::Options options;
        options.temporaryName = file_.filename().string() + ".XXXXXX";
        options.permissions = 0644;
        options.durable = false;
        auto begun = fs::FileReplacement::Begin(file_, options);
        if (!begun) return begun.GetError();
        // replacement_ is set only here, so Write and Close expect Open to have succeeded.
        replacement_.emplace(std::move(*begun));
        return {};
    }
    Result<void> Write(const unsigned char* data, std::size_t length) override {
        return replacement_->Write(std::string_view(reinterpret_cast<const char*>(data), length));
    }
    Result<void> Close() override { return replacement_->Commit(); }

private:
    std::filesystem::path file_;
    std::optional<fs::FileReplacement> replacement_;  // removes an uncommitted document
};

class PdfFileDevice : public IDevice {
public:
    PdfFileDevice(std::filesystem::path file, const PageSetup& paper) : file_(std::move(file)), paper_(paper) {}

    PageSetup GetPageSetup() const override { return paper_; }
    std::vector<std::wstring> GetFontFamilies() override { return fonts_->Families(); }
    // The frame goes unused because recordings are not clipped. Sharing the device's engine means
    // a page is measured with the fonts that will draw it.
    std::unique_ptr<IPageRecorder> RecordPage(const Rect&) override {
        return std::make_unique<DisplayListRecorder>(fonts_);
    }
    std::unique_ptr<IPrintJob> NewJob() override {
        // Each job gets a fresh sink for the same path, so every completed job replaces the file
        // again.
        return MakePdfJob(paper_, fonts_, std::make_unique<FileSink>(file_));
    }

private:
    std::filesystem::path file_;
    PageSetup paper_;
    std::shared_ptr<FontEngine> fonts_ = std::make_shared<FontEngine>();
};

}  // namespace

std::shared_ptr<IDevice> OpenPdfFileDevice(const std::filesystem::path& file, const PageSetup& paper) {
    return std::make_shared<PdfFileDevice>(file, paper);
}

}  // namespace platform::graphics
