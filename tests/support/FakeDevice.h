#pragma once
// A printer for renderer tests: fixed font metrics, every drawing call recorded as a value
// (platform::graphics::DrawCommand), jobs kept in memory. Pages of two documents compare equal when
// they got the same calls, so a test can print a tree twice and compare the jobs.
//
// Metrics of a font of cell height h: tmAscent 4h/5, tmDescent the rest, tmExternalLeading h/10,
// tmInternalLeading 0, and every character h/2 wide (bold, italic and underline alike).
//
//   auto device = tvtest::FakeDevice::Make();
//   PrintWithDocument(root, L"fake", nullptr, 999, device->Opener());
//   EXPECT_EQ(device->Jobs().at(0).pages.size(), 2u);
#include "base/SystemErrorText.h"
#include "platform/graphics/DrawCommands.h"
#include "platform/graphics/IDevice.h"
#include "platform/graphics/IFontMetrics.h"
#include "platform/print/PrinterDevice.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace platform::graphics {
// Readable test messages.
void PrintTo(const Rect& rect, std::ostream* out);
void PrintTo(const TextCommand& command, std::ostream* out);
void PrintTo(const FillCommand& command, std::ostream* out);
void PrintTo(const PictureCommand& command, std::ostream* out);
void PrintTo(const DrawCommand& command, std::ostream* out);
}  // namespace platform::graphics

namespace tvtest {

using platform::graphics::DrawCommands;
using platform::graphics::FillCommand;
using platform::graphics::LogicalFont;
using platform::graphics::PictureCommand;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::TextCommand;

// The fixed metrics above.
class FakeFontMetrics : public platform::graphics::IFontMetrics {
public:
    platform::graphics::TextMetrics Metrics(const LogicalFont& font) override;
    platform::graphics::Size Extent(const LogicalFont& font, std::wstring_view text) override;
};

// A page as the device saw it: the frame it was made with and what was drawn on it so far.
struct FakeRecording {
    Rect frame;
    std::shared_ptr<DrawCommands> commands = std::make_shared<DrawCommands>();
    bool closed = false;
};

struct FakePrintedPage {
    Rect frame;
    Point origin;  // where the page's (0, 0) went on the paper
    DrawCommands commands;
    bool operator==(const FakePrintedPage&) const = default;
};

struct FakeJob {
    std::wstring title;
    std::vector<FakePrintedPage> pages;
    bool ended = false;      // End succeeded
    bool cancelled = false;  // destroyed before that
};

class FakeDevice : public platform::graphics::IDevice, public std::enable_shared_from_this<FakeDevice> {
public:
    // The steps a test can make fail.
    enum class Step { RecordPage, Draw, Close, Start, StartPage, PlayPage, EndPage, End };

    static std::shared_ptr<FakeDevice> Make() { return std::make_shared<FakeDevice>(); }

    // An opener that gives this device for any printer name (kept in Opened()), or fails with
    // `openError` when that is set.
    platform::print::DeviceOpener Opener();

    // The `occurrence`-th time (from 1, counted from now) the step happens, it fails with `code`.
    void FailAt(Step step, int occurrence, std::uint32_t code = platform::errors::kDrawingFailed);

    platform::graphics::PageSetup paper{21000, 29700, 400, 400, 400, 400};
    std::vector<std::wstring> families{L"Arial", L"Courier New", L"Times New Roman", L"Verdana"};
    std::uint32_t openError = 0;

    // Every page recorded so far, in the order the pages were made.
    const std::vector<std::shared_ptr<FakeRecording>>& Recordings() const { return recordings_; }
    const std::vector<FakeJob>& Jobs() const { return jobs_; }
    // The printer names and options the device was opened with, in order.
    const std::vector<std::pair<std::string, std::vector<platform::print::PrintOption>>>& Opened() const {
        return opened_;
    }

    platform::graphics::PageSetup GetPageSetup() const override { return paper; }
    std::vector<std::wstring> GetFontFamilies() override { return families; }
    std::unique_ptr<platform::graphics::IPageRecorder> RecordPage(const Rect& frame) override;
    std::unique_ptr<platform::graphics::IPrintJob> NewJob() override;

    // For the fake's recorders and jobs: the failure code when this occurrence of the step is to
    // fail, else 0 (counts the step); a new job and its index; a job to change.
    std::uint32_t Happen(Step step);
    std::size_t AddJob(std::wstring title);
    FakeJob& JobAt(std::size_t index) { return jobs_.at(index); }

private:
    std::shared_ptr<FakeFontMetrics> metrics_ = std::make_shared<FakeFontMetrics>();
    std::map<Step, std::pair<int, std::uint32_t>> failures_;
    std::map<Step, int> counts_;
    std::vector<std::shared_ptr<FakeRecording>> recordings_;
    std::vector<FakeJob> jobs_;
    std::vector<std::pair<std::string, std::vector<platform::print::PrintOption>>> opened_;
};

}  // namespace tvtest
