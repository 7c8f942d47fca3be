#include "platform/graphics/PdfFileDevice.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"
#include "platform/graphics/DisplayListRecorder.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/PdfJob.h"

namespace platform::graphics {
namespace {

// Writes the document to a temporary name beside the file and renames it into place when done.
class FileSink : public IDocumentSink {
public:
    explicit FileSink(std::filesystem::path file) : file_(std::move(file)), partial_(file_.string() + ".part") {}
    ~FileSink() override {
        if (fd_) {
            fd_.Reset();
            std::error_code ignored;
            std::filesystem::remove(partial_, ignored);
        }
    }

    Result<void> Open(std::wstring_view) override {
        auto created = fs::CreateOrTruncate(partial_, 0644);
        if (!created) return created.GetError();
        fd_ = std::move(*created);
        return {};
    }
    Result<void> Write(const unsigned char* data, std::size_t length) override {
        return fs::WriteAll(fd_.Get(), data, length);
    }
    Result<void> Close() override {
        fd_.Reset();
        std::error_code error;
        std::filesystem::rename(partial_, file_, error);
        if (error) return SystemError(static_cast<std::uint32_t>(error.value()));
        return {};
    }

private:
    std::filesystem::path file_;
    std::filesystem::path partial_;
    fs::UniqueFd fd_;
};

class PdfFileDevice : public IDevice {
public:
    PdfFileDevice(std::filesystem::path file, const PageSetup& paper) : file_(std::move(file)), paper_(paper) {}

    PageSetup GetPageSetup() const override { return paper_; }
    std::vector<std::wstring> GetFontFamilies() override { return fonts_->Families(); }
    std::unique_ptr<IPageRecorder> RecordPage(const Rect&) override {
        return std::make_unique<DisplayListRecorder>(fonts_);
    }
    std::unique_ptr<IPrintJob> NewJob() override {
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
