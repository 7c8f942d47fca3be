/*
 * Tests temporary files: the per-user folder GetTempFolder creates and keeps at mode 0700, unnamed
 * TempFile objects, files kept under a given name in a private folder of their own, SafeFileName's
 * cleaning of names, and deletion put off until DeleteDeferredTempFiles runs. Each test works
 * under the fresh root_ of the TempFiles fixture and checks results through the file system by
 * narrow paths. A file is expected to live while some shared owner holds its TempFile and to
 * vanish with the last one.
 */
#include "common/TempFile.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Turns a wide path into its UTF-8 bytes for std::filesystem.
fs::path Native(const std::wstring& path) { return ToNarrow(path); }

// Uses lstat so a link's own mode is read, not its target's; a failed call leaves info zeroed and
// gives 0.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class TempFiles : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

TEST_F(TempFiles, DefaultFileIsNewEmptyPrivateAndGoesWithItsLastOwner) {
    auto file = std::make_shared<TempFile>();
    const fs::path path = Native(file->GetPath());
    // The folder is named by effective user id, under the test's root.
    EXPECT_EQ(path.parent_path(), root_.Path() / ("var/lib/Tavrel/temp-" + std::to_string(geteuid())));
    EXPECT_EQ(path.filename().string().rfind("tvt", 0), 0u);
    EXPECT_EQ(path.extension(), ".tmp");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Mode(path.parent_path()), 0700u);
    EXPECT_EQ(GetTempFolder(), ToWide(path.parent_path().string()) + L"/");

    const TempFile other;
    EXPECT_NE(other.GetPath(), file->GetPath());

    // Copying the shared_ptr adds an owner: the file must survive the first reset and go only at
    // the last.
    auto second = file;
    file.reset();
    EXPECT_TRUE(fs::exists(path));
    second.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFiles, TempFolderIsMadePrivate) {
    const fs::path folder = root_.Path() / ("var/lib/Tavrel/temp-" + std::to_string(geteuid()));
    fs::create_directories(folder);
    // Widened first, so the call must narrow an existing folder back to 0700, not just create one.
    chmod(folder.c_str(), 0777);
    GetTempFolder();
    EXPECT_EQ(Mode(folder), 0700u);

    // A link in its place is refused, not followed.
    const tvtest::TempDir elsewhere;
    fs::remove(folder);
    // A link now stands where the folder was; both the folder lookup and a new TempFile must throw
    // instead of following it.
    fs::create_directory_symlink(elsewhere.Path(), folder);
    EXPECT_THROW(GetTempFolder(), Exception);
    EXPECT_THROW(TempFile(), Exception);
}

TEST_F(TempFiles, TempFolderOfAnotherUserIsRefused) {
    // Giving the folder to another owner needs root, so other users skip the test.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
    const fs::path folder = root_.Path() / ("var/lib/Tavrel/temp-" + std::to_string(geteuid()));
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0);
    try {
        GetTempFolder();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find(L"belongs to another user"), std::wstring::npos);
    }
}

// A named file keeps its name exactly, alone in a private folder of its own that goes with it.
TEST_F(TempFiles, NamedFileStandsAloneInAFolderOfItsOwn) {
    const std::wstring folder = GetTempFolder();
    std::ofstream(Native(folder + L"report.pdf")) << "x";
    fs::path own;
    {
        const TempFile file(folder, L"report.pdf");
        // The folder given without its trailing slash also works, and the same name gets a
        // different private folder, so the two files never collide.
        const TempFile same(folder.substr(0, folder.size() - 1), L"report.pdf");  // no trailing '/'
        const fs::path path = Native(file.GetPath());
        own = path.parent_path();
        EXPECT_EQ(path.filename(), "report.pdf");
        EXPECT_EQ(own.parent_path(), Native(folder.substr(0, folder.size() - 1)));
        EXPECT_EQ(own.filename().string().rfind("tvt", 0), 0u);
        EXPECT_EQ(Mode(own), 0700u);
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(Mode(path), 0600u);
        EXPECT_EQ(Native(same.GetPath()).filename(), "report.pdf");
        EXPECT_NE(Native(same.GetPath()).parent_path(), own);
    }
    // Leaving the scope removed the private folder with its file, while the report.pdf made
    // beforehand stays.
    EXPECT_FALSE(fs::exists(own));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Native(folder))) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"report.pdf"});
}

TEST_F(TempFiles, HostileNamesStayInTheFolder) {
    struct Case {
        const wchar_t* name;
        const wchar_t* safe;
    };
    const Case cases[] = {
        {L"../../etc/passwd", L"passwd"},
        {L"..\\..\\windows\\evil.pdf", L"evil.pdf"},
        {L"..", L"attachment"},
        {L".", L"attachment"},
        {L"", L"attachment"},
        {L"dir/", L"attachment"},
        {L"a\nb\tc\x7F.pdf", L"a_b_c_.pdf"},
        {L"x\" -o \"y.pdf", L"x_ -o _y.pdf"},
        {L"what?*:<>|.pdf", L"what______.pdf"},
        {L"..pdf", L"..pdf"},
        {L"r\u00E9sum\u00E9.pdf", L"r\u00E9sum\u00E9.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << ToNarrow(c.name);
    // A lone surrogate in a name becomes U+FFFD rather than being dropped.
    EXPECT_EQ(SafeFileName(std::wstring{L'a', wchar_t(0xD800), L'b'}), L"a\uFFFDb");

    // Long names are cut below the system's limit, keeping the extension, never inside a character.
    const std::wstring longName = std::wstring(300, L'\u00E9') + L".pdf";
    const std::wstring cut = SafeFileName(longName);
    EXPECT_LE(ToNarrow(cut).size(), 200u);
    EXPECT_EQ(cut.substr(cut.size() - 4), L".pdf");
    EXPECT_TRUE(IsValidUtf8(ToNarrow(cut)));
    // A name as long as a hostile header can make it is cut the same way.
    const std::wstring hugeCut = SafeFileName(std::wstring(1'000'000, L'\u00E9') + L".pdf");
    // Each é is two UTF-8 bytes, so 98 of them plus ".pdf" make 196 + 4 = 200 bytes, the same cut
    // as for the 300-character name.
    EXPECT_EQ(hugeCut, std::wstring(98, L'\u00E9') + L".pdf");

    const std::wstring folder = GetTempFolder();
    // The "../" parts are stripped, so the file sits in its own folder one level below the temp
    // folder.
    const TempFile escaped(folder, L"../../outside.pdf");
    EXPECT_EQ(Native(escaped.GetPath()).filename(), "outside.pdf");
    EXPECT_EQ(Native(escaped.GetPath()).parent_path().parent_path(), Native(folder.substr(0, folder.size() - 1)));
    const TempFile huge(folder, longName);
    EXPECT_TRUE(fs::exists(Native(huge.GetPath())));
}

TEST_F(TempFiles, AnExistingLinkIsNeverFollowed) {
    const tvtest::TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "target";
    std::ofstream(target) << "keep";
    const std::wstring folder = GetTempFolder();
    fs::create_symlink(target, Native(folder + L"doc.pdf"));

    {
        const TempFile file(folder, L"doc.pdf");
        EXPECT_EQ(Native(file.GetPath()).filename(), "doc.pdf");
        // Writing through the new path must not reach the link's target, which still reads "keep".
        std::ofstream(Native(file.GetPath())) << "new";
    }
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(TempFiles, DeferredFilesLiveUntilTheNextTick) {
    const std::wstring folder = GetTempFolder();
    auto first = std::make_shared<TempFile>(folder, L"same.pdf");
    auto second = std::make_shared<TempFile>(folder, L"same.pdf");
    EXPECT_NE(first->GetPath(), second->GetPath());
    const fs::path firstPath = Native(first->GetPath());
    const fs::path secondPath = Native(second->GetPath());
    // first is moved in, leaving the deferred list its only owner; second is copied, so the test
    // stays an owner too.
    DeferTempFileDeletion(std::move(first));
    DeferTempFileDeletion(second);
    EXPECT_TRUE(fs::exists(firstPath));

    // Emptying the list drops its references: first has no other owner and is deleted, while
    // second lasts until the test lets go, then its file and folder both go.
    DeleteDeferredTempFiles();
    EXPECT_FALSE(fs::exists(firstPath));
    EXPECT_TRUE(fs::exists(secondPath));  // still held here
    second.reset();
    EXPECT_FALSE(fs::exists(secondPath));
    EXPECT_FALSE(fs::exists(secondPath.parent_path()));
    DeleteDeferredTempFiles();  // an empty list is fine
}

}  // namespace
