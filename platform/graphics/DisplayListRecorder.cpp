/*
 * Implements a page recorder that appends each draw call to a shared DrawCommands list and answers
 * text measurement from the given metrics. Every call passes through Usable first. After Close
 * returns a DisplayList over the same list, the recorder reports an error and ignores further
 * calls.
 */
#include "platform/graphics/DisplayListRecorder.h"

#include "base/SystemErrorText.h"
#include "platform/graphics/DisplayList.h"

namespace platform::graphics {

DisplayListRecorder::DisplayListRecorder(std::shared_ptr<IFontMetrics> metrics, std::shared_ptr<DrawCommands> commands)
    : metrics_(std::move(metrics)), commands_(std::move(commands)) {}

// The first use after Close sets the sticky kNoDrawingSurface error. An error already set is kept,
// and once error_ is nonzero every call returns false.
bool DisplayListRecorder::Usable() {
    if (error_ == 0 && closed_) error_ = errors::kNoDrawingSurface;
    return error_ == 0;
}

TextMetrics DisplayListRecorder::GetTextMetrics(const LogicalFont& font) {
    return Usable() ? metrics_->Metrics(font) : TextMetrics{};
}

Size DisplayListRecorder::GetTextExtent(const LogicalFont& font, std::wstring_view text) {
    return Usable() ? metrics_->Extent(font, text) : Size{};
}

void DisplayListRecorder::DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                                   const std::optional<Rect>& clip) {
    if (Usable()) commands_->AddText(font, colour, text, at, clip);
}

void DisplayListRecorder::FillRect(const Rect& rect, std::uint32_t colour) {
    if (Usable()) commands_->AddFill(rect, colour);
}

void DisplayListRecorder::DrawPicture(const std::shared_ptr<const Picture>& picture, const Rect& rect) {
    // A null picture records nothing.
    if (Usable() && picture) commands_->AddPicture(picture, rect);
}

// A second Close returns null because closed_ makes Usable fail. The DisplayList shares commands_
// rather than copying it.
std::shared_ptr<const IRecording> DisplayListRecorder::Close() {
    if (!Usable()) return nullptr;
    closed_ = true;
    return std::make_shared<DisplayList>(commands_);
}

}  // namespace platform::graphics
