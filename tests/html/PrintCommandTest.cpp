// "tavrel-service print FILE QUEUE" through the real program and the test CUPS server's PDF queue
// (scripts/peers/cups.sh): the job's title, its words in order, its pages.
#include "../docspool/PrintTestSupport.h"
#include "support/PythonPeer.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;

class PrintCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servicetest::ForgiveFontconfigLeakInChildren(); }

    // Prints the HTML from a file and returns the captured job that holds the token.
    printtest::CapturedJob Print(const std::string& html, const std::string& name = "page.html") {
        const auto file = files_.Path() / name;
        std::ofstream(file, std::ios::binary) << html;
        servicetest::Child child(tvtest::BinaryPath("tavrel-service"), {"print", file.string(), queue_},
                                 files_.Path());
        EXPECT_EQ(child.WaitForExit(240s), 0) << child.Errors();
        const auto seen = printed_;
        const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& each) {
            return each.info.at("title") == "Tavrel Message" && !seen.count(each.data) &&
                   printtest::PdfText(each.data).find(token_) != std::string::npos;
        });
        if (!job) {
            ADD_FAILURE() << "no job with " << token_ << "; log: " << servicetest::ReadFile(servicetest::LogPath());
            return {};
        }
        printed_.insert(job->data);
        return *job;
    }

    // Fails for each word that is not found after the one before it.
    static void ExpectWordsInOrder(const std::string& text, const std::vector<std::string>& words) {
        std::size_t from = 0;
        for (const auto& word : words) {
            const auto at = text.find(word, from);
            EXPECT_NE(at, std::string::npos) << "\"" << word << "\" not found in order in:\n" << text;
            if (at != std::string::npos) from = at + word.size();
        }
    }

    tvtest::TempRoot root_;
    tvtest::TempDir files_;
    const std::string token_ = printtest::UniqueToken();
    const std::string queue_ = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
    std::set<std::filesystem::path> printed_;
};

TEST_F(PrintCommandTest, EveryWordReachesThePaperInOrder) {
    const std::string html = "<html><head><style>p { color: red }</style></head><body>"
                             "<p align=center><b>" + token_ + "</b> AT&amp;T &lt;tag&gt; &quot;quoted&quot;"
                             "<p>caf\xC3\xA9 na&iuml;ve &copy;2024 &#169 2024 ACME &euro;&#8364;"
                             "<br><font face=Arial size=+1>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                             "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5</font><hr>"
                             "<!-- hidden words --><pre>  code   line\n\nlast</pre><i>the end</i></body></html>";
    const auto job = Print(html);
    ASSERT_FALSE(job.data.empty());
    const std::string text = printtest::PdfText(job.data);
    ExpectWordsInOrder(text, {token_, "AT&T", "<tag>", "\"quoted\"", "caf\xC3\xA9", "na\xC3\xAFve", "\xC2\xA9" "2024",
                              "\xC2\xA9 2024 ACME", "&euro;\xE2\x82\xAC", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                              "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5", "code", "line", "last", "the", "end"});
    for (const char* hidden : {"color", "hidden"}) EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

TEST_F(PrintCommandTest, ALatin1FileIsReadByteForByte) {
    const auto job = Print("<p>" + token_ + " caf\xE9 \xFC" "ber", "latin1.html");
    ASSERT_FALSE(job.data.empty());
    ExpectWordsInOrder(printtest::PdfText(job.data), {token_, "caf\xC3\xA9", "\xC3\xBC" "ber"});
}

// One br-ended line after the other: 2250 lines at 76 a page fill 29 pages and part of a 30th.
TEST_F(PrintCommandTest, ALongTextPrintsItsPagesAndTheSameTwice) {
    std::ostringstream html;
    html << token_ << "<br>";
    for (int line = 1; line < 2250; ++line) html << "Line " << line << " of the long letter<br>\n";
    html << "lastword" << token_;
    const auto first = Print(html.str());
    const auto second = Print(html.str());
    ASSERT_FALSE(first.data.empty());
    ASSERT_FALSE(second.data.empty());
    EXPECT_EQ(printtest::PdfInfo(first.data, "Pages"), "30");
    EXPECT_NE(printtest::PdfText(first.data, 30).find("lastword" + token_), std::string::npos);
    EXPECT_EQ(printtest::PdfInfo(second.data, "Pages"), printtest::PdfInfo(first.data, "Pages"));
    EXPECT_EQ(printtest::PdfText(second.data), printtest::PdfText(first.data));
}

// Cell colours, a solid rule and a picture from the test web server (left half red, right half
// blue), found on the page as pixels.
TEST_F(PrintCommandTest, TablesRulesAndWebImagesReachThePaper) {
    tvtest::TempDir requests;
    tvtest::PythonPeer web("tests/http/http_server.py",
                           {"127.0.0.61", requests.Path().string(), tvtest::PeerSetting("TAVREL_DOVECOT_DIR")});
    const auto job = Print("<p>" + token_ +
                           "<table border=1 width=100%><tr><td bgcolor=#00ff00>green</td>"
                           "<td bgcolor=yellow>yellow</td></tr></table><hr size=10 noshade>"
                           "<img src=\"http://127.0.0.61/pictures/quadrants.png\" width=96 height=96> after");
    ASSERT_FALSE(job.data.empty());
    // Side by side cells come out of pdftotext as columns: only the words are checked here.
    const std::string text = printtest::PdfText(job.data);
    for (const std::string word : {"green", "yellow", "after"}) EXPECT_NE(text.find(word), std::string::npos) << word;

    const auto page = printtest::RenderPdfPage(job.data, 1, 72);
    ASSERT_GT(page.width, 0);
    std::map<std::string, int> counts;
    int blackRows = 0;
    for (int y = 0; y < page.height; ++y) {
        int black = 0;
        for (int x = 0; x < page.width; ++x) {
            const auto p = page.At(x, y);
            if (p.r < 40 && p.g < 40 && p.b < 40) ++black;
            if (p.r < 40 && p.g > 215 && p.b < 40) ++counts["green"];
            if (p.r > 215 && p.g > 215 && p.b < 40) ++counts["yellow"];
            if (p.r > 215 && p.g < 40 && p.b < 40) ++counts["red"];
            if (p.r < 40 && p.g < 40 && p.b > 215) ++counts["blue"];
        }
        // The rule spans the content width: 190 of 210 mm.
        if (black > page.width * 85 / 100) ++blackRows;
    }
    // Half of a cell of a 190 mm table at 72 dpi and one line high; half of 96 pixels at 26 units.
    for (const char* colour : {"green", "yellow"}) EXPECT_GT(counts[colour], 2000) << colour;
    for (const char* colour : {"red", "blue"}) EXPECT_GT(counts[colour], 2000) << colour;
    EXPECT_GE(blackRows, 5) << "the 2.6 mm rule";
    EXPECT_NE(servicetest::ReadFile(requests.Path() / "requests.log").find("/pictures/quadrants.png"),
              std::string::npos);
}

}  // namespace
