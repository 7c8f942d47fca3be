// The save action writing real files in a temporary folder.
#include "common/actions/ActionSaveMessage.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "service/accounts/Config.h"
#include "support/DovecotPeer.h"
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
           "@example.org>\r\nDate: Mon, 10 Jan 2011 09:30:00 +0000\r\n\r\nbody\r\n";
}

// A subject of `count` times the UTF-8 character, one encoded word each.
std::string EncodedSubject(const std::string& character, int count) {
    std::string word = "=?UTF-8?Q?";
    for (const unsigned char byte : character) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        word += {'=', kHex[byte >> 4], kHex[byte & 15]};
    }
    word += "?=";
    std::string subject = word;
    for (int i = 1; i < count; ++i) subject += "\r\n " + word;
    return subject;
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

// A value names no folder, cannot climb out of the template's folder and makes no hidden file.
TEST_F(SaveMessageTest, ValuesStayInsideTheFolder) {
    struct Case {
        std::string subject;
        std::string file;
    };
    for (const Case& c : {Case{"../../etc/x", "out/_.._.._etc_x.eml"}, Case{"..", "out/__.eml"}, Case{".", "out/_.eml"},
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
    const std::string meant = "Writing file: " + (dir_.Path() / "out/0.eml").string();
    EXPECT_THAT(servicetest::LogTexts(),
                ElementsAre(meant, "The name was taken; written as: " + (dir_.Path() / "out/0 (1).eml").string(), meant,
                            "The name was taken; written as: " + (dir_.Path() / "out/0 (2).eml").string()));
}

// The separators of a date format are the template's own and make folders; a value from the
// message still makes none. An empty value leaves no hidden file, nor a file without a name.
TEST_F(SaveMessageTest, DateFormatSeparatorsMakeFolders) {
    struct Case {
        std::string subject;
        std::wstring path;
        std::string file;
    };
    for (const Case& c : {Case{"a/b", L"/? date | dateformat:%Y/%m ?/? subject ?.eml", "2011/01/a_b.eml"},
                          Case{"x", L"\\? date | dateformat:%Y\\%m-%d ?.eml", "2011/01-10.eml"},
                          Case{"", L"/? subject ?.eml", "_.eml"}, Case{".hidden", L"/? subject ?.eml", "_.hidden.eml"},
                          Case{"", L"/.? subject ?eml", ".eml"}, Case{"", L"/bare/? subject ?", "bare/_"}}) {
        EXPECT_EQ(Save(Dir() + c.path, Raw(c.subject)), std::nullopt) << c.file;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir_.Path() / c.file)) << c.file;
    }
    EXPECT_EQ(Files().size(), 6u);
}

// A name longer than the file system takes is cut on a character boundary before ".eml", and a
// second one of the same name still gets its number.
TEST_F(SaveMessageTest, LongNamesAreCutToFit) {
    struct Case {
        std::string subject;
        std::string cut;  // the name's start that is kept
    };
    for (const Case& c : {Case{std::string(300, 'a'), std::string(251, 'a')},
                          Case{EncodedSubject("\xE4\xB8\xAD", 100), [] {
                                   std::string kept;
                                   for (int i = 0; i < 83; ++i) kept += "\xE4\xB8\xAD";
                                   return kept;
                               }()}}) {
        const std::filesystem::path folder = dir_.Path() / std::to_string(c.cut.size());
        for (int copy = 0; copy < 2; ++copy) {
            EXPECT_EQ(Save(ToWide(folder.string()) + L"/? subject ?.eml", Raw(c.subject)), std::nullopt);
        }
        EXPECT_THAT(servicetest::LogTexts().front(), ::testing::EndsWith(c.cut + ".eml"));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1], c.cut + ".eml");
        EXPECT_TRUE(names[0].ends_with(" (1).eml")) << names[0];
        EXPECT_LE(names[0].size(), 255u);
        EXPECT_EQ(c.cut.rfind(names[0].substr(0, names[0].size() - 8), 0), 0u) << names[0];
        std::filesystem::remove(servicetest::LogPath());
    }
}

// The line names the file before it is written, and a write that fails names the file too.
// A file that cannot be written, from its start (a read-only file system) or part of the way (a full
// one, the message being written straight from the parsed message), fails with the system's reason
// and leaves nothing behind, no temporary file either.
TEST_F(SaveMessageTest, FailedWriteNamesTheFile) {
    std::string large = Raw("Order 7");
    while (large.size() < 256 * 1024) large += "a line of the body that fills the small file system\r\n";
    const struct {
        const char* options;
        std::string raw;
        const char* reason;
    } cases[] = {
        {"ro,size=64k", Raw("Order 7"), ": Read-only file system 30 ("},
        {"size=64k", large, ": No space left on device 28 ("},
    };
    const auto folder = dir_.Path() / "fs";
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        mailtest::Run("mount -t tmpfs -o " + std::string(c.options) + " tmpfs " + folder.string());
        const auto e = Save(ToWide(folder.string()) + L"/? subject ?.eml", c.raw);
        const bool empty = std::filesystem::is_empty(folder);
        mailtest::Run("umount " + folder.string());
        ASSERT_TRUE(e) << c.options;
        const std::string file = (folder / "Order 7.eml").string();
        EXPECT_THAT(e->GetMessage(), ::testing::StartsWith(ToWide("Cannot write the file " + file + c.reason))) << c.options;
        EXPECT_THAT(e->GetMessage(), ::testing::EndsWith(L" ActionSaveMessageRun)"));
        // Not the message's failure: the check keeps it on the server.
        EXPECT_EQ(e->GetKind(), platform::FailureKind::Environment) << c.options;
        EXPECT_TRUE(empty) << c.options;
        const auto log = servicetest::LogTexts();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Writing file: " + file);
    }
}

TEST_F(SaveMessageTest, FileWhereAFolderMustGoFails) {
    std::ofstream(dir_.Path() / "plain") << "x";
    const std::wstring path = Dir() + L"/plain/sub/x.eml";
    const auto e = Save(path);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMessage(), L"Problem creating folder " + path + L"error: 20");
    // A setting to mend, which would fail every message alike.
    EXPECT_EQ(e->GetKind(), platform::FailureKind::Work);
    EXPECT_THAT(Files(), ElementsAre("plain"));
}

}  // namespace
