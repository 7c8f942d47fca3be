#pragma once
#include "platform/graphics/DrawCommands.h"
#include "platform/graphics/IFontMetrics.h"
#include "platform/graphics/IPageRecorder.h"

#include <memory>

namespace platform::graphics {

// Records a page as drawing commands (Close gives a DisplayList), measuring text with `metrics`.
// Nothing is drawn until a job plays the list, so measuring and drawing use the same fonts.
class DisplayListRecorder : public IPageRecorder {
public:
    explicit DisplayListRecorder(std::shared_ptr<IFontMetrics> metrics,
                                 std::shared_ptr<DrawCommands> commands = std::make_shared<DrawCommands>());

    std::uint32_t GetError() const override { return error_; }
    TextMetrics GetTextMetrics(const LogicalFont& font) override;
    Size GetTextExtent(const LogicalFont& font, std::wstring_view text) override;
    void DrawText(const LogicalFont& font, std::uint32_t colour, std::wstring_view text, Point at,
                  const std::optional<Rect>& clip) override;
    void FillRect(const Rect& rect, std::uint32_t colour) override;
    void DrawPicture(const std::shared_ptr<const Picture>& picture, const Rect& rect) override;
    std::shared_ptr<const IRecording> Close() override;

private:
    bool Usable();

    std::shared_ptr<IFontMetrics> metrics_;
    std::shared_ptr<DrawCommands> commands_;
    bool closed_ = false;
    std::uint32_t error_ = 0;
};

}  // namespace platform::graphics
