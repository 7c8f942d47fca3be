#include "support/FakeDevice.h"

#include "common/Strings.h"

namespace tvtest {
namespace {

using platform::graphics::IRecording;
using platform::graphics::Picture;
using platform::graphics::Size;
using platform::graphics::TextMetrics;

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

class FakeRecordingHandle : public IRecording {
public:
    explicit FakeRecordingHandle(std::shared_ptr<FakeRecording> recording) : recording(std::move(recording)) {}
    std::shared_ptr<FakeRecording> recording;
};

class FakeRecorder : public platform::graphics::IPageRecorder {
public:
    FakeRecorder(std::shared_ptr<FakeDevice> device, std::shared_ptr<FakeRecording> recording, std::uint32_t error)
        : device_(std::move(device)), recording_(std::move(recording)), error_(error) {}

    std::uint32_t GetError() const override { return error_; }

    TextMetrics GetTextMetrics(const LogicalFont& font) override {
        return Usable() ? FakeDevice::Metrics(font) : TextMetrics{};
    }
    Size GetTextExtent(const LogicalFont& font, std::wstring_view text) override {
        return Usable() ? FakeDevice::Extent(font, text) : Size{};
    }
    void DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                  const std::optional<Rect>& clip) override {
        Record(FakeText{font, colour, std::wstring(text), at, clip});
    }
    void FillRect(const Rect& rect, std::uint32_t colour) override { Record(FakeFill{rect, colour}); }
    void DrawPicture(const Picture& picture, const Rect& rect) override {
        Record(FakePicture{picture.width, picture.height, rect});
    }

    std::shared_ptr<const IRecording> Close() override {
        if (!Usable()) return nullptr;
        if ((error_ = device_->Happen(FakeDevice::Step::Close)) != 0) return nullptr;
        recording_->closed = true;
        return std::make_shared<FakeRecordingHandle>(recording_);
    }

private:
    bool Usable() {
        if (error_ == 0 && recording_->closed) error_ = platform::errors::kNoDrawingSurface;
        return error_ == 0;
    }
    void Record(FakeCall call) {
        if (!Usable()) return;
        if ((error_ = device_->Happen(FakeDevice::Step::Draw)) != 0) return;
        recording_->calls.push_back(std::move(call));
    }

    std::shared_ptr<FakeDevice> device_;
    std::shared_ptr<FakeRecording> recording_;
    std::uint32_t error_ = 0;
};

class FakePrintJob : public platform::graphics::IPrintJob {
public:
    explicit FakePrintJob(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
    ~FakePrintJob() override {
        if (index_ && !Job().ended) Job().cancelled = true;
    }

    std::uint32_t Start(std::wstring_view title) override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::Start)) return error;
        index_ = device_->AddJob(std::wstring(title));
        return 0;
    }
    std::uint32_t StartPage() override { return device_->Happen(FakeDevice::Step::StartPage); }
    std::uint32_t PlayPage(const IRecording& page, Point origin) override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::PlayPage)) return error;
        const auto& recording = *dynamic_cast<const FakeRecordingHandle&>(page).recording;
        Job().pages.push_back(FakePrintedPage{recording.frame, origin, recording.calls});
        return 0;
    }
    std::uint32_t EndPage() override { return device_->Happen(FakeDevice::Step::EndPage); }
    std::uint32_t End() override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::End)) return error;
        Job().ended = true;
        return 0;
    }

private:
    FakeJob& Job() { return device_->JobAt(*index_); }

    std::shared_ptr<FakeDevice> device_;
    std::optional<std::size_t> index_;
};

}  // namespace

void PrintTo(const FakeText& call, std::ostream* out) {
    *out << "Text(\"" << ToNarrow(call.text, CP_UTF8) << "\" in " << ToNarrow(call.font.face, CP_UTF8) << " "
         << call.font.height << (call.font.weight >= 700 ? " bold" : "") << (call.font.italic ? " italic" : "")
         << (call.font.underline ? " underline" : "") << ", colour " << std::hex << call.colour << std::dec << " at ("
         << call.at.x << ", " << call.at.y << ")";
    if (call.clip) *out << " clipped to " << *call.clip;
    *out << ")";
}

void PrintTo(const FakeFill& call, std::ostream* out) {
    *out << "Fill(" << call.rect << ", colour " << std::hex << call.colour << std::dec << ")";
}

void PrintTo(const FakePicture& call, std::ostream* out) {
    *out << "Picture(" << call.width << "x" << call.height << " into " << call.rect << ")";
}

void PrintTo(const FakeCall& call, std::ostream* out) {
    std::visit([out](const auto& c) { PrintTo(c, out); }, call);
}

platform::print::DeviceOpener FakeDevice::Opener() {
    std::weak_ptr<FakeDevice> self = shared_from_this();
    return [self](const std::string& printer, const std::vector<platform::print::PrinterOption>& options) {
        platform::print::OpenedDevice opened;
        const auto device = self.lock();
        if (!device) {
            opened.error = platform::errors::kPrinterNotFound;
            return opened;
        }
        device->opened_.emplace_back(printer, options);
        if (device->openError != 0) {
            opened.error = device->openError;
        } else {
            opened.device = device;
        }
        return opened;
    };
}

void FakeDevice::FailAt(Step step, int occurrence, std::uint32_t code) {
    failures_[step] = {counts_[step] + occurrence, code};
}

std::uint32_t FakeDevice::Happen(Step step) {
    const int count = ++counts_[step];
    const auto failure = failures_.find(step);
    return failure != failures_.end() && failure->second.first == count ? failure->second.second : 0;
}

TextMetrics FakeDevice::Metrics(const LogicalFont& font) {
    TextMetrics metrics;
    metrics.tmHeight = font.height;
    metrics.tmAscent = font.height * 4 / 5;
    metrics.tmDescent = font.height - metrics.tmAscent;
    metrics.tmExternalLeading = font.height / 10;
    return metrics;
}

Size FakeDevice::Extent(const LogicalFont& font, std::wstring_view text) {
    return Size{static_cast<std::int32_t>(text.size()) * (font.height / 2), font.height};
}

std::unique_ptr<platform::graphics::IPageRecorder> FakeDevice::RecordPage(const Rect& frame) {
    const std::uint32_t error = Happen(Step::RecordPage);
    auto recording = std::make_shared<FakeRecording>();
    recording->frame = frame;
    if (error == 0) recordings_.push_back(recording);
    return std::make_unique<FakeRecorder>(shared_from_this(), recording, error);
}

std::size_t FakeDevice::AddJob(std::wstring title) {
    jobs_.push_back(FakeJob{std::move(title), {}, false, false});
    return jobs_.size() - 1;
}

std::unique_ptr<platform::graphics::IPrintJob> FakeDevice::NewJob() {
    return std::make_unique<FakePrintJob>(shared_from_this());
}

}  // namespace tvtest
