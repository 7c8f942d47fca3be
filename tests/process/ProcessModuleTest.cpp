/*
 * Checks that LoadForProcessLifetime reports a module it cannot load as a failed result rather
 * than a crash: a missing path, a text file and a folder each give a code and a loader text naming
 * the file.
 */
#include "platform/module/ProcessModule.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

using platform::module::LoadForProcessLifetime;

// What the loader refuses comes back with its own text, never as a crash or a half-loaded module.
TEST(ProcessModule, AModuleThatCannotBeLoadedIsAnErrorWithTheLoadersText) {
    const tvtest::TempDir dir;
    const auto text = dir.Path() / "text.so";
    std::ofstream(text) << "not a shared object\n";
    const struct {
        const char* name;
        std::filesystem::path path;
        std::uint32_t code;
    } cases[] = {
        {"missing", dir.Path() / "missing.so", ENOENT},
        {"not a shared object", text, ELIBBAD},
        {"a folder", dir.Path(), ELIBBAD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result tests false on failure, and GetError holds the code and the text; the text
        // must contain the file name.
        const auto loaded = LoadForProcessLifetime(c.path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.GetError().code, c.code);
        EXPECT_NE(loaded.GetError().text.find(c.path.filename().string()), std::string::npos) << loaded.GetError().text;
    }
}

}  // namespace
