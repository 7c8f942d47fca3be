// Bodies written the way common mail programs write them (tests/fixtures/html/mail), each printed by
// "tavrel-service print" on the test CUPS server's PDF queue and read back with pdftotext -bbox:
// every word of the body is printed (NAME.words lists them), every word box lies on the paper, and
// no two words of one line overlap. A word drawn in another font than it was measured in runs into
// its neighbours; a table wider than the paper runs off it. The first page of each is also written
// to the build's test-output folder (mail-fixtures/NAME.png).
#include "PrintedWords.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> MailFixtures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tvtest::SourcePath("tests/fixtures/html/mail"))) {
        if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class MailFixturePrintTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { servicetest::ForgiveFontconfigLeakInChildren(); }

    printtest::CapturedJob Print(const std::string& html) {
        const auto file = files_.Path() / "body.html";
        std::ofstream(file, std::ios::binary) << html;
        servicetest::Child child(tvtest::BinaryPath("tavrel-service"), {"print", file.string(), queue_},
                                 files_.Path());
        EXPECT_EQ(child.WaitForExit(240s), 0) << child.Errors();
        const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& each) {
            return each.info.at("title") == "Tavrel Message" &&
                   printtest::PdfText(each.data, 1).find(token_) != std::string::npos;
        });
        if (!job) {
            ADD_FAILURE() << "no job with " << token_ << "; log: " << servicetest::ReadFile(servicetest::LogPath());
            return {};
        }
        return *job;
    }

    tvtest::TempRoot root_;
    tvtest::TempDir files_;
    const std::string token_ = printtest::UniqueToken();
    const std::string queue_ = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
};

TEST_P(MailFixturePrintTest, EveryWordPrintsAndNoneOverlap) {
    const fs::path fixtures = tvtest::SourcePath("tests/fixtures/html/mail");
    const std::string body = servicetest::ReadFile(fixtures / (GetParam() + ".html"));
    const auto job = Print("<p>" + token_ + "</p>\n" + body);
    ASSERT_FALSE(job.data.empty());

    const auto pages = printtest::PrintedPages(job.data);
    printtest::ExpectOnThePaperAndApart(job.data, pages);
    std::istringstream listed(servicetest::ReadFile(fixtures / (GetParam() + ".words")));
    std::vector<std::string> expected;
    for (std::string word; listed >> word;) expected.push_back(word);
    const auto missing = printtest::MissingWords(pages, expected);
    std::string list;
    for (const auto& word : missing) list += " \"" + word + "\"";
    EXPECT_TRUE(missing.empty()) << missing.size() << " words not printed:" << list;

    const fs::path pictures = tvtest::BinaryPath("test-output") / "mail-fixtures";
    fs::create_directories(pictures);
    printtest::RunProgram({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                           job.data.string(), (pictures / GetParam()).string()});
}

INSTANTIATE_TEST_SUITE_P(Mail, MailFixturePrintTest, ::testing::ValuesIn(MailFixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
