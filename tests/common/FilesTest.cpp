/*
 * Checks the file helpers against real folders under a temporary root. The data folder is made on
 * demand and holds fixed file names, and the program's own path matches /proc/self/exe. Existence
 * checks accept wildcards. Reading a file gives a GlobalMemory block, or an Exception carrying the
 * system error code.
 */
#include "common/Files.h"

#include "base/Exception.h"
#include "common/GlobalMemory.h"
#include "base/Strings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs the body and returns the code of the Exception it throws, or 0 if it throws none, so that
// failures compare as errno values.
std::uint32_t CodeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return 0;
}

TEST(Files, DataFolderIsMadeOnFirstUseAndHoldsTheFixedFiles) {
    const tvtest::TempRoot root;
    const fs::path data = root.Path() / "var/lib/Tavrel";
    EXPECT_FALSE(fs::exists(data));
    // The call that returns the path makes the folder as it goes.
    EXPECT_EQ(GetDataFolder(), ToWide(data.string()));
    EXPECT_TRUE(fs::is_directory(data));

    const std::wstring folder = ToWide(data.string());
    EXPECT_EQ(GetTemplatePath(), folder + L"/template.txt");
    EXPECT_EQ(GetTracePath(), folder + L"/tvtrace.log");
    EXPECT_EQ(GetDatabasePath(), folder + L"/printed.tvdb");
    EXPECT_EQ(GetConfigPath(), folder + L"/tvconfig.xml");
    EXPECT_EQ(GetLogPath(), folder + L"/log.txt");

    // Removed behind our back: the next path request makes it again.
    fs::remove(data);
    GetLogPath();
    EXPECT_TRUE(fs::is_directory(data));
}

TEST(Files, MissingCommonFolderIsReported) {
    const tvtest::TempRoot root;
    fs::create_directories(root.Path() / "var");
    // A plain file where var/lib must be makes the data folder impossible to create, so
    // GetDataFolder throws.
    WriteFile(root.Path() / "var/lib", "not a folder");
    try {
        GetDataFolder();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // rfind at position 0 tests that the message starts with this text; the location follows
        // it.
        EXPECT_EQ(e.GetMessage().rfind(L"Error: Unable to get folder CSIDL_COMMON_APPDATA (", 0), 0u);
    }
}

TEST(Files, ProgramFolder) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fs::path program(self);
    EXPECT_EQ(GetModuleFilePath(), ToWide(program.string()));
    EXPECT_EQ(GetModuleFolder(), ToWide(program.parent_path().string()));
    // Unlike the module folder, the install folder keeps a trailing slash.
    EXPECT_EQ(GetInstallFolder(), ToWide(program.parent_path().string()) + L"/");
    EXPECT_FALSE(IsWow64());
}

TEST(Files, ExistenceAndLength) {
    const tvtest::TempDir dir;
    const std::wstring folder = ToWide(dir.Path().string());
    WriteFile(dir.Path() / "ten.pdf", "0123456789");
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "dangling");

    EXPECT_TRUE(FileExists(folder + L"/ten.pdf"));
    EXPECT_TRUE(FileExists(folder));
    EXPECT_TRUE(FileExists(folder + L"/dangling"));  // the name is taken
    EXPECT_FALSE(FileExists(folder + L"/missing"));
    // A name with * or ? exists when any entry matches it, here ten.pdf.
    EXPECT_TRUE(FileExists(folder + L"/*.pdf"));
    EXPECT_TRUE(FileExists(folder + L"/t?n.*"));
    EXPECT_FALSE(FileExists(folder + L"/*.tif"));

    EXPECT_EQ(GetFileLength(folder + L"/ten.pdf"), 10u);
    EXPECT_EQ(CodeOf([&] { GetFileLength(folder + L"/missing"); }), static_cast<std::uint32_t>(ENOENT));
}

TEST(Files, ReadFileIntoGlobalMemory) {
    const tvtest::TempDir dir;
    const std::wstring folder = ToWide(dir.Path().string());
    // A NUL and 0xFF among the 10 bytes make the read keep binary data whole.
    WriteFile(dir.Path() / "ten", std::string("\0\x01\x02\xFF" "abcdef", 10));
    WriteFile(dir.Path() / "empty", "");

    const auto block = ReadFileIntoGlobalMemory(folder + L"/ten");
    ASSERT_EQ(block->GetSize(), 10u);
    EXPECT_EQ(block->GetBytes(), std::string_view("\0\x01\x02\xFF" "abcdef", 10));
    // A lock on the block points at the same bytes that GetData returns.
    GlobalMemoryLock lock(*block);
    EXPECT_EQ(lock.GetPointer(), block->GetData());

    // An empty file fails with ENODATA rather than giving a zero-length block.
    EXPECT_EQ(CodeOf([&] { ReadFileIntoGlobalMemory(folder + L"/empty"); }), static_cast<std::uint32_t>(ENODATA));
    EXPECT_EQ(CodeOf([&] { ReadFileIntoGlobalMemory(folder + L"/missing"); }), static_cast<std::uint32_t>(ENOENT));
}

TEST(Files, GlobalMemoryIsZeroFilledAndCanBeHandedOver) {
    GlobalMemory block(GMEM_MOVEABLE, 64);
    ASSERT_EQ(block.GetSize(), 64u);
    for (std::size_t i = 0; i < block.GetSize(); ++i) ASSERT_EQ(block.GetData()[i], 0);
    block.GetData()[0] = 'x';
    // Detach hands the bytes over with their contents and leaves the block at size 0.
    const auto bytes = block.Detach();
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(block.GetSize(), 0u);

    const GlobalMemory taken(std::vector<unsigned char>{1, 2, 3});
    EXPECT_EQ(taken.GetSize(), 3u);
}

}  // namespace
