// docspool's use of its PDF library: the order of the calls, their arguments, the decrypt rule and
// the release on every way out, seen through a stand-in library that records each call.
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using printtest::RunProgram;

// Runs a fresh copy of docspool against a recording PDF library whose answers come from TVPDF_
// environment settings and which writes each call as a line of name and arguments joined by '|'.
class DocspoolCallsTest : public ::testing::Test {
protected:
    // Every test starts with the recording variant; a test may switch to another variant
    // afterwards.
    void SetUp() override { UseLibrary("recording"); }

    // Puts a copy of docspool beside a copy of that stand-in library under the real name.
    void UseLibrary(const std::string& variant) {
        // One subfolder per variant, so the copied program finds the library lying beside it; the
        // missing-function test's error text names that path.
        const auto program = dir.Path() / variant / "docspool";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(tvtest::BinaryPath("docspool"), program,
                                   std::filesystem::copy_options::overwrite_existing);
        // Copied under the name docspool loads, replacing any copy from an earlier call.
        std::filesystem::copy_file(tvtest::TestProgram("libtavrelpdf_" + variant + ".so"),
                                   program.parent_path() / "libtavrelpdf.so.1",
                                   std::filesystem::copy_options::overwrite_existing);
        program_ = program;
    }

    struct Outcome {
        printtest::RunResult result;
        std::vector<std::string> calls;
    };

    // Runs docspool with the library answering as the settings say.
    Outcome Print(const std::map<std::string, std::string>& answers) {
        // A numbered record file per run keeps each Outcome's calls apart from earlier runs in the
        // same test.
        const auto record = dir.Path() / ("calls-" + std::to_string(++runs_));
        // The environment is shared by the whole process, so every answer is cleared first;
        // otherwise a value set for one case would carry into the next.
        for (const char* name : {"TVPDF_INSTANCE", "TVPDF_ANALYSIS", "TVPDF_KIND", "TVPDF_LOAD",
                                 "TVPDF_ERROR", "TVPDF_PAGES", "TVPDF_OPTIONS", "TVPDF_PRINT"}) {
            unsetenv(name);
        }
        for (const auto& [name, value] : answers) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        // The child inherits the settings; TVPDF_RECORD is removed again once the run ends.
        setenv("TVPDF_RECORD", record.c_str(), 1);
        // The path holds a space, so the calls show it arriving as one argument.
        Outcome outcome{RunProgram({program_.string(), "Office Printer", "/mail/invoice 1.pdf"}), {}};
        unsetenv("TVPDF_RECORD");
        std::istringstream lines(printtest::ReadFile(record));
        for (std::string line; std::getline(lines, line);) {
            outcome.calls.push_back(line);
        }
        return outcome;
    }

    tvtest::TempDir dir;
    std::filesystem::path program_;
    int runs_ = 0;
};

// With no settings each step succeeds; the second field of each line is the instance CreateLibrary
// gave, and the title passed to PrintOptions is the file name without its folder.
TEST_F(DocspoolCallsTest, PrintsWithTheCallsInOrder) {
    const auto outcome = Print({});
    EXPECT_EQ(outcome.result.exitCode, 0);
    EXPECT_EQ(outcome.result.out, "Analysis info: 0\n");
    const std::vector<std::string> expected = {
        "CreateLibrary",
        "AnalyseFile|7|/mail/invoice 1.pdf|",
        "GetAnalysisInfo|7|3|30",
        "StringResultLength|7",
        "LoadFromFile|7|/mail/invoice 1.pdf|",
        "PageCount|7",
        "PrintOptions|7|2|1|invoice 1.pdf",
        "PrintDocument|7|Office Printer|1|3|5",
        "ReleaseLibrary|7",
    };
    EXPECT_EQ(outcome.calls, expected);
}

TEST_F(DocspoolCallsTest, DecryptsOnlyTheEncryptionKindsThatNeedIt) {
    const struct {
        const char* kind;
        bool decrypts;
    } cases[] = {{"7", true}, {"8", true}, {"12", true}, {"0", false}, {"1", false},
                 {"70", false}, {"120", false}, {"", false}};
    for (const auto& c : cases) {
        const auto outcome = Print({{"TVPDF_KIND", c.kind}});
        EXPECT_EQ(outcome.result.exitCode, 0) << c.kind;
        EXPECT_EQ(outcome.result.out, std::string("Analysis info: ") + c.kind + "\n");
        const auto load = std::find(outcome.calls.begin(), outcome.calls.end(),
                                    "LoadFromFile|7|/mail/invoice 1.pdf|");
        ASSERT_NE(load, outcome.calls.end()) << c.kind;
        if (c.decrypts) {
            // Decrypt must come directly after loading, before any other call on the document.
            EXPECT_EQ(*(load + 1), "Decrypt|7") << c.kind;
        } else {
            EXPECT_EQ(std::count(outcome.calls.begin(), outcome.calls.end(), "Decrypt|7"), 0) << c.kind;
        }
    }
}

TEST_F(DocspoolCallsTest, EveryWayOutReleasesTheInstance) {
    const struct {
        std::map<std::string, std::string> answers;
        int exitCode;
        std::string out;
        std::string madeCall;  // a call on the way out, before the release
    } cases[] = {
        // Each failure's line names the file (or the printer) and why: what the file system says of
        // a file that is not there, else the library's error code in words.
        {{{"TVPDF_ANALYSIS", "0"}},
         6,
         "Unable to analyse file: /mail/invoice 1.pdf: No such file or directory\n",
         "LastErrorCode|7"},
        {{{"TVPDF_LOAD", "0"}, {"TVPDF_ERROR", "21"}},
         3,
         "Analysis info: 0\nUnable to load PDF document (21): /mail/invoice 1.pdf: No such file or directory\n",
         "LastErrorCode|7"},
        {{{"TVPDF_LOAD", "2"}, {"TVPDF_ERROR", "4"}},
         3,
         "Analysis info: 0\nUnable to load PDF document (4): /mail/invoice 1.pdf: No such file or directory\n",
         "LastErrorCode|7"},
        {{{"TVPDF_PRINT", "0"}, {"TVPDF_ERROR", "10"}},
         4,
         "Analysis info: 0\nError printing PDF document: /mail/invoice 1.pdf on Office Printer: no such printer\n",
         "LastErrorCode|7"},
        // A document without pages goes to the library as it is.
        {{{"TVPDF_PAGES", "0"}, {"TVPDF_PRINT", "0"}, {"TVPDF_ERROR", "8"}},
         4,
         "Analysis info: 0\nError printing PDF document: /mail/invoice 1.pdf on Office Printer: the document has no "
         "pages to print\n",
         "PrintDocument|7|Office Printer|1|0|5"},
    };
    for (const auto& c : cases) {
        const auto outcome = Print(c.answers);
        EXPECT_EQ(outcome.result.exitCode, c.exitCode) << c.out;
        EXPECT_EQ(outcome.result.out, c.out);
        // At least two calls keep back() and calls.end() - 1 valid; the expected call is sought
        // before the last line, so it must happen before the release.
        ASSERT_GE(outcome.calls.size(), 2u) << c.out;
        EXPECT_EQ(outcome.calls.back(), "ReleaseLibrary|7") << c.out;
        EXPECT_NE(std::find(outcome.calls.begin(), outcome.calls.end() - 1, c.madeCall), outcome.calls.end() - 1)
            << c.out;
    }
}

TEST_F(DocspoolCallsTest, AnInstanceThatWasNotCreatedIsNotReleased) {
    // With instance 0 the failed analysis still asks for the error code on that instance, but no
    // release follows.
    const auto outcome = Print({{"TVPDF_INSTANCE", "0"}, {"TVPDF_ANALYSIS", "0"}});
    EXPECT_EQ(outcome.result.exitCode, 6);
    EXPECT_EQ(outcome.calls, (std::vector<std::string>{"CreateLibrary", "AnalyseFile|0|/mail/invoice 1.pdf|",
                                                       "LastErrorCode|0"}));
}

// A missing entry point fails the load with exit code 2 before CreateLibrary, so nothing is
// recorded; the message carries the loader's own text naming the path and the symbol.
TEST_F(DocspoolCallsTest, ALibraryThatLacksAFunctionCountsAsNotLoaded) {
    UseLibrary("incomplete");
    const auto outcome = Print({});
    EXPECT_EQ(outcome.result.exitCode, 2);
    EXPECT_EQ(outcome.result.out, "Unable to load quick pdf library: " + program_.parent_path().string() +
                                      "/libtavrelpdf.so.1: undefined symbol: QuickPDFDecrypt\n");
    EXPECT_TRUE(outcome.calls.empty());
}

}  // namespace
