/*
 * Test doubles for the printing graphics layer. FakeDevice counts each named step and can fail a
 * chosen occurrence of it with a chosen code. FakeRecorder wraps the product's DisplayListRecorder
 * and FakePrintJob stores jobs and pages in the device, so tests can inspect what would have
 * printed. The PrintTo overloads give readable draw commands in gtest failure messages, and
 * FakeFontMetrics derives fixed sizes from the font height.
 */
#include "support/FakeDevice.h"

#include "base/Strings.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/DisplayListRecorder.h"

#include <optional>

namespace platform::graphics {

// gtest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of the types
// it prints.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

void PrintTo(const TextCommand& command, std::ostream* out) {
    // A weight of 700 or more prints as bold. The colour is printed in hex, and std::dec restores
    // decimal for the numbers that follow.
    const LogicalFont& font = *command.font;
    *out << "Text(\"" << command.text << "\" in " << ToNarrow(font.face, CP_UTF8) << " "
         << font.height << (font.weight >= 700 ? " bold" : "") << (font.italic ? " italic" : "")
         << (font.underline ? " underline" : "") << ", colour " << std::hex << command.colour << std::dec << " at ("
         << command.at.x << ", " << command.at.y << ")";
    if (command.clip) {
        *out << " clipped to ";
        PrintTo(*command.clip, out);
    }
    *out << ")";
}

void PrintTo(const FillCommand& command, std::ostream* out) {
    *out << "Fill(";
    PrintTo(command.rect, out);
    *out << ", colour " << std::hex << command.colour << std::dec << ")";
}

void PrintTo(const PictureCommand& command, std::ostream* out) {
    *out << "Picture(";
    if (command.picture) *out << command.picture->width << "x" << command.picture->height;
    *out << " into ";
    PrintTo(command.rect, out);
    *out << ")";
}

void PrintTo(const DrawCommand& command, std::ostream* out) {
    // std::visit calls the overload that matches the alternative the command holds.
    std::visit([out](const auto& c) { PrintTo(c, out); }, command);
}

}  // namespace platform::graphics

namespace tvtest {
namespace {

using platform::graphics::IRecording;
using platform::graphics::Picture;
using platform::graphics::Size;
using platform::graphics::TextMetrics;

// The product's display-list recorder, with failures on demand.
class FakeRecorder : public platform::graphics::IPageRecorder {
public:
    // The inner recorder writes into the recording's command list. A nonzero error is a RecordPage
    // failure, so the recorder is broken from the start.
    FakeRecorder(std::shared_ptr<FakeDevice> device, std::shared_ptr<FakeRecording> recording,
                 std::shared_ptr<platform::graphics::IFontMetrics> metrics, std::uint32_t error)
        : device_(std::move(device)), recording_(std::move(recording)), inner_(std::move(metrics), recording_->commands),
          error_(error) {}

    // Its own failure code takes precedence over the inner recorder's.
    std::uint32_t GetError() const override { return error_ ? error_ : inner_.GetError(); }
    TextMetrics GetTextMetrics(const LogicalFont& font) override {
        // After a failure, the metrics come back value-initialised instead of measured.
        return error_ ? TextMetrics{} : inner_.GetTextMetrics(font);
    }
    Size GetTextExtent(const LogicalFont& font, std::wstring_view text) override {
        return error_ ? Size{} : inner_.GetTextExtent(font, text);
    }
    void DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                  const std::optional<Rect>& clip) override {
        // Each draw counts one Draw step. Once one fails, the later ones are dropped without
        // counting.
        if (Draw()) inner_.DrawText(font, colour, text, at, clip);
    }
    void FillRect(const Rect& rect, std::uint32_t colour) override {
        if (Draw()) inner_.FillRect(rect, colour);
    }
    void DrawPicture(const std::shared_ptr<const Picture>& picture, const Rect& rect) override {
        if (Draw()) inner_.DrawPicture(picture, rect);
    }
    std::shared_ptr<const IRecording> Close() override {
        // Close counts a Close step only when nothing has failed yet, and a failure there returns
        // null. The closed flag records whether the inner recorder produced a list.
        if (GetError() == 0 && (error_ = device_->Happen(FakeDevice::Step::Close)) != 0) return nullptr;
        auto list = inner_.Close();
        recording_->closed = list != nullptr;
        return list;
    }

private:
    // The assignment inside the condition stores the failure code, which then fails every later
    // call.
    bool Draw() { return GetError() == 0 && (error_ = device_->Happen(FakeDevice::Step::Draw)) == 0; }

    std::shared_ptr<FakeDevice> device_;
    std::shared_ptr<FakeRecording> recording_;
    platform::graphics::DisplayListRecorder inner_;
    std::uint32_t error_ = 0;
};

class FakePrintJob : public platform::graphics::IPrintJob {
public:
    explicit FakePrintJob(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
    ~FakePrintJob() override {
        // A job that was started but never ended is marked cancelled when the object is destroyed.
        if (index_ && !Job().ended) Job().cancelled = true;
    }

    platform::Result<void> Start(std::wstring_view title) override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::Start)) return platform::SystemError(error);
        // The job is added only after Start succeeds, so a failed start leaves index_ empty and
        // adds no job.
        index_ = device_->AddJob(std::wstring(title));
        return {};
    }
    platform::Result<void> StartPage() override { return Step(FakeDevice::Step::StartPage); }
    platform::Result<void> PlayPage(const IRecording& page, Point origin) override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::PlayPage)) return platform::SystemError(error);
        // The recording is the product's display list; its frame is the device's record of it.
        const auto& commands = dynamic_cast<const platform::graphics::DisplayList&>(page).Commands();
        Rect frame;
        // The frame comes from the recording whose command list is this same object. A recording
        // whose RecordPage failed is not in the device's list, so its frame stays default.
        for (const auto& recording : device_->Recordings()) {
            if (recording->commands.get() == &commands) frame = recording->frame;
        }
        Job().pages.push_back(FakePrintedPage{frame, origin, commands});
        return {};
    }
    platform::Result<void> EndPage() override { return Step(FakeDevice::Step::EndPage); }
    platform::Result<void> End() override {
        if (const std::uint32_t error = device_->Happen(FakeDevice::Step::End)) return platform::SystemError(error);
        Job().ended = true;
        return {};
    }

private:
    platform::Result<void> Step(FakeDevice::Step step) {
        if (const std::uint32_t error = device_->Happen(step)) return platform::SystemError(error);
        return {};
    }

    // Requires a successful Start, because index_ is empty until then.
    FakeJob& Job() { return device_->JobAt(*index_); }

    std::shared_ptr<FakeDevice> device_;
    std::optional<std::size_t> index_;
};

}  // namespace

// With integer division, a height of 20 gives an ascent of 16, a descent of 4 and external leading
// of 2.
TextMetrics FakeFontMetrics::Metrics(const LogicalFont& font) {
    TextMetrics metrics;
    metrics.tmHeight = font.height;
    metrics.tmAscent = font.height * 4 / 5;
    metrics.tmDescent = font.height - metrics.tmAscent;
    metrics.tmExternalLeading = font.height / 10;
    return metrics;
}

Size FakeFontMetrics::Extent(const LogicalFont& font, std::wstring_view text) {
    // Each character is half the height wide, so five characters at height 20 measure 100 by 20.
    return Size{static_cast<std::int32_t>(text.size()) * (font.height / 2), font.height};
}

platform::print::DeviceOpener FakeDevice::Opener() {
    // The weak pointer keeps the opener from holding the device alive; once the device is gone,
    // opening reports printer not found.
    std::weak_ptr<FakeDevice> self = shared_from_this();
    return [self](const std::string& printer, const std::vector<platform::print::PrintOption>& options)
               -> platform::Result<std::shared_ptr<platform::graphics::IDevice>> {
        const auto device = self.lock();
        if (!device) return platform::SystemError(platform::errors::kPrinterNotFound);
        // Every call is recorded, including ones that then fail with openError.
        device->opened_.emplace_back(printer, options);
        if (device->openError != 0) return platform::SystemError(device->openError);
        return std::shared_ptr<platform::graphics::IDevice>(device);
    };
}

void FakeDevice::FailAt(Step step, int occurrence, std::uint32_t code) {
    // The occurrence counts from now: after two steps, an occurrence of 1 fails the third. There
    // is one failure per step, and a later call replaces it.
    failures_[step] = {counts_[step] + occurrence, code};
}

std::uint32_t FakeDevice::Happen(Step step) {
    // The count is incremented before the comparison, so the first call counts as 1. Only the
    // exact occurrence fails, because the comparison is equality.
    const int count = ++counts_[step];
    const auto failure = failures_.find(step);
    return failure != failures_.end() && failure->second.first == count ? failure->second.second : 0;
}

std::unique_ptr<platform::graphics::IPageRecorder> FakeDevice::RecordPage(const Rect& frame) {
    const std::uint32_t error = Happen(Step::RecordPage);
    auto recording = std::make_shared<FakeRecording>();
    recording->frame = frame;
    // A recording is made even on failure, but the device lists it only on success, and the
    // recorder carries the error.
    if (error == 0) recordings_.push_back(recording);
    return std::make_unique<FakeRecorder>(shared_from_this(), recording, metrics_, error);
}

std::size_t FakeDevice::AddJob(std::wstring title) {
    jobs_.push_back(FakeJob{std::move(title), {}, false, false});
    // Returns the new job's index in jobs_.
    return jobs_.size() - 1;
}

std::unique_ptr<platform::graphics::IPrintJob> FakeDevice::NewJob() {
    return std::make_unique<FakePrintJob>(shared_from_this());
}

}  // namespace tvtest
