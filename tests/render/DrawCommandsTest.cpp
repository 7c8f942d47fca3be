// A page's packed commands give back exactly what was recorded, read in order or played.
#include "platform/graphics/DrawCommands.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using platform::graphics::DrawCommand;
using platform::graphics::TextCommandView;
using tvtest::DrawCommands;
using tvtest::FillCommand;
using tvtest::LogicalFont;
using tvtest::PictureCommand;
using tvtest::Rect;
using tvtest::TextCommand;

// Mixed: fonts and colours switching back and forth, clipped texts between plain ones, texts
// longer than a short string holds, non-ASCII and empty texts, fills and pictures between them.
std::vector<DrawCommand> Mixed() {
    const LogicalFont times{L"Times New Roman", 423}, bold{L"Times New Roman", 423, 700};
    const auto picture = std::make_shared<const platform::graphics::Picture>(
        platform::graphics::Picture{1, 1, {0xFF00FF00u}});
    return {TextCommand{times, 0, "Alpha", {0, 0}, std::nullopt},
            TextCommand{times, 0, "Gr\xC3\xBC\xC3\x9F" "e", {10, 0}, Rect{10, 0, 20, 5}},
            FillCommand{{1, 2, 3, 4}, 0x808080},
            TextCommand{bold, 0xFF, std::string(40, 'x'), {20, 0}, std::nullopt},
            TextCommand{times, 0xFF, "", {30, 0}, Rect{-1, -2, 3, 4}},
            PictureCommand{picture, {5, 6, 7, 8}},
            FillCommand{{1, 2, 3, 4}, 0x808080},
            TextCommand{times, 0, "Omega", {40, 0}, std::nullopt}};
}

TEST(DrawCommands, GiveBackWhatWasRecorded) {
    const std::vector<DrawCommand> mixed = Mixed();
    const DrawCommands commands(mixed.begin(), mixed.end());
    ASSERT_EQ(commands.size(), mixed.size());
    EXPECT_EQ(std::vector<DrawCommand>(commands.begin(), commands.end()), mixed);

    // Played, each command is the same as read.
    std::vector<DrawCommand> played;
    commands.Visit([&](const auto& command) {
        if constexpr (std::is_same_v<std::decay_t<decltype(command)>, TextCommandView>) {
            played.push_back(TextCommand{command.font, command.colour, std::string(command.text), command.at,
                                         command.clip ? std::optional<Rect>(*command.clip) : std::nullopt});
        } else {
            played.push_back(command);
        }
    });
    EXPECT_EQ(played, mixed);

    // The recorder's form converts the text to UTF-8, up to its NUL.
    DrawCommands recorded;
    recorded.AddText({L"Arial", 350}, 7, std::wstring(L"Gr\u00FC\u00DFe\0more", 10), {1, 2}, Rect{0, 0, 9, 9});
    EXPECT_EQ(recorded, (DrawCommands{TextCommand{LogicalFont{L"Arial", 350}, 7, "Gr\xC3\xBC\xC3\x9F" "e", {1, 2},
                                                  Rect{0, 0, 9, 9}}}));
    EXPECT_NE(recorded, DrawCommands{});
    EXPECT_NE(DrawCommands(mixed.begin(), mixed.end() - 1), commands);
}

}  // namespace
