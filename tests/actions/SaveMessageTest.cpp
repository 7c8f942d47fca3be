// The save action writing real files in a temporary folder.
#include "common/ActionSaveMessage.h"
#include "common/Exception.h"
#include "common/Strings.h"
#include "message/MessageSupport.h"
#include "service/Config.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::string Raw(const std::string& subject, const std::string& id = "1") {
    return "From: Alice <alice@example.org>\r\nTo: bob@example.com\r\nSubject: " + subject + "\r\nMessage-ID: <" + id +
           "@example.org>\r\n\r\nbody\r\n";
}

class SaveMessageTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    // Saves the message through the path template; the exception, if any.
    std::optional<Exception> Save(const std::wstring& path, const std::string& raw = Raw("Order 7")) {
        SaveMessageSettings settings;
        settings.path = path;
        SaveMessage action(settings);
        auto message = tvtest::ParseText(raw);
        std::shared_ptr<MailProtocol> protocol;
        try {
            action.Run(message, protocol, config_);
        } catch (const Exception& e) {
            return e;
        }
        return std::nullopt;
    }

    // Every entry below the folder but the folders themselves, relative to it.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
            if (!entry.is_directory() || entry.is_symlink()) files.push_back(entry.path().lexically_relative(dir_.Path()).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::wstring Dir() const { return ToWide(dir_.Path().string()); }

    tvtest::TempRoot root_;
    tvtest::TempDir dir_;
    Config config_;
};

// Backslashes and slashes both separate folders; the missing folders are made; the log names the
// file written; the file is the message as it came and reads back to the same key.
TEST_F(SaveMessageTest, SlashesEitherWayAndFoldersMade) {
    std::wstring backslashed = Dir();
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    const std::string raw = Raw("Order 7");
    EXPECT_EQ(Save(backslashed + L"\\a/b\\? subject ?.eml", raw), std::nullopt);
    EXPECT_THAT(Files(), ElementsAre("a/b/Order 7.eml"));
    const auto saved = dir_.Path() / "a/b/Order 7.eml";
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Writing file: " + saved.string()));
    EXPECT_EQ(tvtest::ParseText(tvtest::ReadBytes(saved))->GetKey(), tvtest::ParseText(raw)->GetKey());
    EXPECT_EQ(tvtest::ReadBytes(saved), raw);
}

TEST_F(SaveMessageTest, PathsThatAreNotAbsoluteAreRefusedAndNothingIsWritten) {
    for (const std::wstring& path : std::vector<std::wstring>{L"mail/? serial ?.eml", L"C:\\email\\? serial ?.eml", L"C:/email/x.eml",
                                    L"\\\\server\\share\\x.eml", L"//server/share/x.eml", L"? subject ?.eml", L"",
                                    Dir() + L"/folder/", Dir() + L"/..? subject ?"}) {
        const auto e = Save(path, Raw(""));
        ASSERT_TRUE(e) << ToNarrow(path);
        EXPECT_EQ(e->GetMessage(), L"Error: Error in path format in Write File action (28 ../common/path)") << ToNarrow(path);
    }
    EXPECT_THAT(Files(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists("mail"));
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

// A value names no folder and cannot climb out of the template's folder.
TEST_F(SaveMessageTest, ValuesStayInsideTheFolder) {
    struct Case {
        std::string subject;
        std::string file;
    };
    for (const Case& c : {Case{"../../etc/x", "out/.._.._etc_x.eml"}, Case{"..", "out/__.eml"}, Case{".", "out/_.eml"},
                          Case{"a\\b\tc\x7f", "out/a_bc.eml"}}) {
        EXPECT_EQ(Save(Dir() + L"/out/? subject ?.eml", Raw(c.subject)), std::nullopt) << c.subject;
        EXPECT_TRUE(std::filesystem::exists(dir_.Path() / c.file)) << c.subject;
    }
    EXPECT_EQ(Files().size(), 4u);
}

// Nothing is overwritten: a name taken by a file, or by a link that points elsewhere, moves the
// new file to "name (N)". Without a serial key every message is "0.eml", and each is kept.
TEST_F(SaveMessageTest, NoFileIsOverwritten) {
    const auto target = dir_.Path() / "target";
    std::ofstream(target) << "keep";
    std::filesystem::create_directories(dir_.Path() / "out");
    std::filesystem::create_symlink(target, dir_.Path() / "out/0.eml");
    for (const char* id : {"1", "2"}) EXPECT_EQ(Save(Dir() + L"/out/? serial ?.eml", Raw("s", id)), std::nullopt);
    EXPECT_THAT(Files(), ElementsAre("out/0 (1).eml", "out/0 (2).eml", "out/0.eml", "target"));
    EXPECT_EQ(tvtest::ReadBytes(target), "keep");
    EXPECT_EQ(tvtest::ReadBytes(dir_.Path() / "out/0 (2).eml"), Raw("s", "2"));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Writing file: " + (dir_.Path() / "out/0 (1).eml").string(),
                                                     "Writing file: " + (dir_.Path() / "out/0 (2).eml").string()));
}

TEST_F(SaveMessageTest, FileWhereAFolderMustGoFails) {
    std::ofstream(dir_.Path() / "plain") << "x";
    const std::wstring path = Dir() + L"/plain/sub/x.eml";
    const auto e = Save(path);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMessage(), L"Problem creating folder " + path + L"error: 20");
    EXPECT_THAT(Files(), ElementsAre("plain"));
}

}  // namespace
