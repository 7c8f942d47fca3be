// "tavrel-service print FILE QUEUE" through the real program and the test CUPS server's PDF queue
// (scripts/peers/cups.sh): the job's title, its words in order, its pages.
#include "PrintedWords.h"
#include "base/Strings.h"
#include "support/PythonPeer.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

    // Prints each piece of HTML on a line of its own after a label ("case0", "case1" ...) and gives,
    // for each, the words that follow its label on that line, as read back from the paper.
    std::vector<std::vector<std::string>> LabelledLines(const std::vector<std::string>& pieces) {
        std::string html = "<p>" + token_;
        for (std::size_t i = 0; i < pieces.size(); ++i) html += "<br>case" + std::to_string(i) + " " + pieces[i];
        std::vector<std::vector<std::string>> lines(pieces.size());
        const auto job = Print(html);
        if (job.data.empty()) return lines;
        const auto words = printtest::PdfWords(job.data, 1);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string label = "case" + std::to_string(i);
            const auto found = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == label; });
            if (found == words.end()) {
                ADD_FAILURE() << label << " not printed: " << pieces[i];
                continue;
            }
            for (auto w = std::next(found); w != words.end() && std::abs(w->yMin - found->yMin) < 1; ++w) {
                lines[i].push_back(w->text);
            }
        }
        return lines;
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
                              "\xC2\xA9 2024 ACME", "\xE2\x82\xAC\xE2\x82\xAC",
                              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                              "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5", "code", "line", "last", "the", "end"});
    for (const char* hidden : {"color", "hidden"}) EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

TEST_F(PrintCommandTest, ALatin1FileIsReadByteForByte) {
    const auto job = Print("<p>" + token_ + " caf\xE9 \xFC" "ber", "latin1.html");
    ASSERT_FALSE(job.data.empty());
    ExpectWordsInOrder(printtest::PdfText(job.data), {token_, "caf\xC3\xA9", "\xC3\xBC" "ber"});
}

// Character references as HTML reads them, each case on a line of its own after its label: the
// words read back from the paper, in order (pdftotext -bbox writes "&", "<" and ">" as references).
TEST_F(PrintCommandTest, ReferencesPrintAsHtmlReadsThem) {
    const struct {
        const char* html;
        std::vector<std::string> words;
    } cases[] = {
        {"&#128;45 &#x80;45", {"\u20AC" "45", "\u20AC" "45"}},
        {"&#150;&#151; &#147;q&#148; &#153; &#133; &#156;&#159;",
         {"\u2013\u2014", "\u201Cq\u201D", "\u2122", "\u2026", "\u0153\u0178"}},
        {"one&#13;two&#13;&#10;three&#9;four&#13;", {"one", "two", "three", "four"}},
        {"&copy 2026 &copy2026 &eacutet\xC3\xA9", {"\u00A9", "2026", "\u00A9" "2026", "\u00E9t\u00E9"}},
        {"AT&amp T &lt&gt &notit; &euro 5", {"AT&amp;", "T", "&lt;&gt;", "\u00ACit;", "&amp;euro", "5"}},
        {"&#0; &#xD800; &#x110000;", {"\uFFFD", "\uFFFD", "\uFFFD"}},
    };
    std::vector<std::string> pieces;
    for (const auto& c : cases) pieces.push_back(c.html);
    const auto lines = LabelledLines(pieces);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].words) << cases[i].html;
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

// A paragraph longer than a page that starts in the last line of one: its first line opens the
// next page and the rest follow it there. It was drawn one page early, over the lines above it.
// 75 lines of 363 units and a blank one leave 88 of the 27700 of the page.
TEST_F(PrintCommandTest, ALongParagraphFromAPagesLastLineGoesOnOnTheNextPage) {
    std::string html = token_ + "<br>";
    for (int line = 1; line < 75; ++line) html += "line " + std::to_string(line) + "<br>";
    html += "<p>";
    for (int word = 0; word < 4000; ++word) html += "w" + std::to_string(10000 + word).substr(1) + " ";
    html += "</p><p>after";
    const auto job = Print(html);
    ASSERT_FALSE(job.data.empty());
    const auto first = printtest::PdfWords(job.data, 1);
    const auto second = printtest::PdfWords(job.data, 2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.back().text, "74") << "the first page ends with the short lines";
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const auto& word) { return word.text.front() == 'w'; }), 0)
        << "words of the paragraph on the first page";
    EXPECT_EQ(second.front().text, "w0000");
    EXPECT_NEAR(second.front().yMin, first.front().yMin, 0.5) << "at the top of the second page";
}

// Words of a page by their text; fails for each word missing.
std::map<std::string, printtest::PdfWord> WordsByText(const std::filesystem::path& pdf, int page,
                                                      const std::vector<std::string>& wanted) {
    std::map<std::string, printtest::PdfWord> found;
    for (const auto& word : printtest::PdfWords(pdf, page)) found.emplace(word.text, word);
    for (const auto& word : wanted) EXPECT_TRUE(found.count(word)) << "\"" << word << "\" not printed";
    return found;
}

// Text wider than the room it has loses nothing: every word is printed, each on the paper, and no
// two words overlap. A paragraph written as one plain-text line (whose spaces the body makes
// non-breaking), a long link, a preformatted line and a word in a narrow cell break over lines; a
// table wider than the paper, or a small one beside a paragraph, is laid out in the room there is.
TEST_F(PrintCommandTest, TextWiderThanItsRoomLosesNothing) {
    const std::string paragraph =
        "Thank you for your order of 3 December. The parcel left our warehouse on Tuesday, but the carrier has "
        "not scanned it yet, so the tracking page still shows it as waiting for collection at the depot.";
    std::string link = "https://click.example.net/track?id=";
    for (std::size_t i = 0; link.size() < 936; ++i) link += "kq7Xw2MzA9pLr4Tb"[i % 16];
    link += "ENDLINK";
    std::string wide = "<table width=1100 border=1><tr>";
    std::vector<std::string> wideWords;
    for (int column = 1; column <= 6; ++column) {
        wide += "<td>Column" + std::to_string(column) + " holds words</td>";
        wideWords.insert(wideWords.end(), {"Column" + std::to_string(column), "holds", "words"});
    }
    wide += "</tr></table>";
    std::string huge;
    for (int i = 0; i < 8000; ++i) huge += "ab&nbsp;";
    std::vector<std::string> hugeWords(8000, "ab");
    hugeWords.insert(hugeWords.end(), {"before", "after"});
    const auto split = [](const std::string& text, std::vector<std::string> words = {}) {
        std::istringstream in(text);
        for (std::string word; in >> word;) words.push_back(word);
        return words;
    };

    const struct {
        const char* name;
        std::string html;
        std::vector<std::string> words;
    } cases[] = {
        {"a paragraph written as one plain-text line",
         ToNarrow(TextToHtml(L"    Dear Ms Example,\r\n" + ToWide(paragraph, CP_UTF8) + L"\r\nBye", true), CP_UTF8),
         split(paragraph, {"Dear", "Ms", "Example,", "Bye"})},
        {"a link of 943 characters", "<p>Confirm at <a href=x>" + link + "</a> today", {"Confirm", "at", link, "today"}},
        {"a preformatted line wider than the page",
         "<pre>short line\n  " + std::string(150, 'x') + " end</pre>", {"short", "line", std::string(150, 'x'), "end"}},
        {"a narrow cell's long word",
         "<table border=1><tr><td width=40>Supercalifragilistic</td><td>next cell</td></tr></table>",
         {"Supercalifragilistic", "next", "cell"}},
        {"a small table beside a paragraph",
         "<table><tr><td>" + paragraph + "</td><td><table border=1><tr><td>Invoice number</td><td>RE-2026-00815</td>"
         "</tr><tr><td>Customer number</td><td>KD-47110</td></tr><tr><td>Date</td><td>15.12.2026</td></tr></table>"
         "</td></tr></table>",
         split(paragraph, {"Invoice", "number", "RE-2026-00815", "Customer", "number", "KD-47110", "Date",
                           "15.12.2026"})},
        {"a table 1100 pixels wide", wide, wideWords},
        {"a word wider than twenty metres", "before<br>" + huge + "after", hugeWords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = Print("<p>" + token_ + "</p>" + c.html);
        if (job.data.empty()) continue;
        const auto pages = printtest::PrintedPages(job.data);
        printtest::ExpectOnThePaperAndApart(job.data, pages);
        std::string list;
        for (const auto& word : printtest::MissingWords(pages, c.words)) list += " \"" + word + "\"";
        EXPECT_TRUE(list.empty()) << "not printed:" << list;
    }
}

// Cells keep their padding between their words and their neighbours', HTML's 1 pixel where the
// table gives none, and the spacing and line between them: neighbouring cells' words never run
// together. A pixel is 0.26 mm, 0.737 pt.
TEST_F(PrintCommandTest, CellPaddingKeepsNeighbouringCellsApart) {
    const struct {
        const char* name;
        std::string table;
        std::vector<std::string> words;
        int pixels;  // at least between the words of neighbouring cells
    } cases[] = {
        // Padding on both sides, the line and the spacing of 2 pixels after it.
        {"bordered, no attributes", "<table border=1><tr><td>text</td><td bgcolor=#cccccc>Grey</td></tr></table>",
         {"text", "Grey"}, 1 + 1 + 2 + 1},
        {"cellpadding=8", "<table cellpadding=8 cellspacing=0><tr><td>PadOne</td><td>PadTwo</td><td>PadThree</td></tr></table>",
         {"PadOne", "PadTwo", "PadThree"}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = Print("<p>" + token_ + "</p>" + c.table);
        if (job.data.empty()) continue;
        const auto words = WordsByText(job.data, 1, c.words);
        for (std::size_t i = 0; i + 1 < c.words.size(); ++i) {
            const auto left = words.find(c.words[i]);
            const auto right = words.find(c.words[i + 1]);
            if (left == words.end() || right == words.end()) continue;
            EXPECT_NEAR(left->second.yMin, right->second.yMin, 0.5) << "side by side";
            EXPECT_GE(right->second.xMin - left->second.xMax, c.pixels * 72.0 * 26 / 2540 - 0.2)
                << c.words[i] << " to " << c.words[i + 1];
        }
    }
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

// The names mail writes outside Latin-1 print as their characters.
TEST_F(PrintCommandTest, NamedReferencesPrintAsTheirCharacters) {
    const auto job = Print("<p>" + token_ + " It&rsquo;s &ldquo;done&rdquo; &mdash; &euro;5 &hellip; Brand&trade; "
                           "caf&eacute; a&nbsp;b &bogus;");
    ASSERT_FALSE(job.data.empty());
    const std::string text = printtest::PdfText(job.data);
    ExpectWordsInOrder(text, {token_, "It\xE2\x80\x99s", "\xE2\x80\x9C" "done\xE2\x80\x9D", "\xE2\x80\x94",
                              "\xE2\x82\xAC" "5", "\xE2\x80\xA6", "Brand\xE2\x84\xA2", "caf\xC3\xA9", "a b",
                              "&bogus;"});
}

// A Gmail reply writes each line in a div (an empty line as a div holding a br), lists as li (an
// item pasted from a word processor in a paragraph of its own), headings as h1 to h6 and the quote
// as a blockquote; each stands on lines of its own, at the left margin, and the head's title is not
// printed.
TEST_F(PrintCommandTest, LinesOfMailClientsStandOnTheirOwn) {
    const auto job = Print("<html><head><title>Subjecttitle</title><style>div{}</style></head><body>"
                           "<div dir=ltr>" + token_ + " first</div><div>second</div><div><br></div><div>third</div>"
                           "<ul><li>apple</li><li>pear</li><li><p dir=ltr>pasted</p></li></ul><h2>Heading</h2>"
                           "<blockquote class=gmail_quote><div>quoted</div></blockquote></body></html>");
    ASSERT_FALSE(job.data.empty());
    EXPECT_EQ(printtest::PdfText(job.data).find("Subjecttitle"), std::string::npos);
    auto words = WordsByText(job.data, 1,
                             {token_, "first", "second", "third", "\xE2\x80\xA2", "apple", "pear", "pasted",
                              "Heading", "quoted"});
    if (::testing::Test::HasFailure()) return;
    const double left = words[token_].xMin;
    const double line = words["second"].yMin - words[token_].yMin;
    EXPECT_GT(line, 8.0) << "second stands below the first line";
    const std::vector<std::string> starts{"second", "third", "Heading", "quoted"};
    for (const auto& word : starts) EXPECT_NEAR(words[word].xMin, left, 0.5) << word << " starts its line";
    EXPECT_NEAR(words["third"].yMin - words["second"].yMin, 2 * line, 0.5) << "the empty line between";
    EXPECT_NEAR(words["apple"].yMin, words["third"].yMin + line, 0.5);
    EXPECT_NEAR(words["pear"].yMin, words["apple"].yMin + line, 0.5);
    EXPECT_NEAR(words["pasted"].yMin, words["pear"].yMin + line, 0.5) << "on its bullet's line";
    EXPECT_NEAR(words["pasted"].xMin, words["apple"].xMin, 0.5);
    EXPECT_GT(words["apple"].xMin, left + 2) << "after its bullet";
    EXPECT_NEAR(words["quoted"].yMin, words["Heading"].yMin + line, 0.5);
}

// Cell colours as mail writes them, and a row's and a table's colour in their cells, also in a
// layout table inside a coloured cell: each cell's paper, found right of its word, has the colour
// written, and no cell goes black.
TEST_F(PrintCommandTest, CellColoursAsMailWritesThem) {
    const auto job = Print("<p>" + token_ +
                           "<table width=100%><tr><td bgcolor=\"#fff\">short</td><td bgcolor=lightgrey>lightgrey</td>"
                           "<td bgcolor=Orange>orange</td><td bgcolor=\" white\">spaced</td>"
                           "<td bgcolor=transparent>transparent</td></tr>"
                           "<tr bgcolor=#003366><td><font color=white>Header</font></td><td>row</td><td>row</td>"
                           "<td>row</td><td bgcolor=red>own</td></tr></table>"
                           "<table width=100% bgcolor=#ffcc00><tr><td>table</td></tr></table>"
                           "<table width=100% bgcolor=#003366><tr><td><table width=100%><tr><td>"
                           "<font color=white>nested</font></td></tr></table></td></tr></table>");
    ASSERT_FALSE(job.data.empty());
    auto words = WordsByText(job.data, 1,
                             {"short", "lightgrey", "orange", "spaced", "transparent", "Header", "own", "table",
                              "nested"});
    if (::testing::Test::HasFailure()) return;
    const auto page = printtest::RenderPdfPage(job.data, 1, 72);
    ASSERT_GT(page.width, 0);
    const struct {
        const char* word;
        int r, g, b;
    } cells[] = {{"short", 255, 255, 255},  {"lightgrey", 211, 211, 211}, {"orange", 255, 165, 0},
                 {"spaced", 255, 255, 255}, {"transparent", 255, 255, 255}, {"Header", 0, 51, 102},
                 {"own", 255, 0, 0},         {"table", 255, 204, 0},       {"nested", 0, 51, 102}};
    for (const auto& cell : cells) {
        const auto& box = words[cell.word];
        const auto pixel = page.At(static_cast<int>(box.xMax) + 4, static_cast<int>((box.yMin + box.yMax) / 2));
        const bool near =
            std::abs(pixel.r - cell.r) < 30 && std::abs(pixel.g - cell.g) < 30 && std::abs(pixel.b - cell.b) < 30;
        EXPECT_TRUE(near) << cell.word << ": " << pixel.r << "," << pixel.g << "," << pixel.b;
    }
}

// Inside a script or a style only its own closing tag ends it; a less-than sign in it is text.
TEST_F(PrintCommandTest, ALessThanInAScriptLosesNothingAfterIt) {
    const auto job = Print("<p>" + token_ + " before<script>if (a < b) { hidden(); }</script> after "
                           "<style>p:not(.x<y) { }</style> end");
    ASSERT_FALSE(job.data.empty());
    const std::string text = printtest::PdfText(job.data);
    ExpectWordsInOrder(text, {token_, "before", "after", "end"});
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

// A less-than sign that no letter, "/", "!" or "?" follows is text, as HTML reads it: each case on
// a line of its own after its label. Read as a tag it lost the words up to the next ">", and the
// rest of the mail when none followed (the last case).
TEST_F(PrintCommandTest, ALessThanInTextPrints) {
    const struct {
        const char* html;
        std::vector<std::string> words;
    } cases[] = {
        {"if a < b then c > d", {"if", "a", "&lt;", "b", "then", "c", "&gt;", "d"}},
        {"I <3 you, 2<5 and x<=y", {"I", "&lt;3", "you,", "2&lt;5", "and", "x&lt;=y"}},
        {"a <b>bold</b> tag", {"a", "bold", "tag"}},
        {"disk usage < 90% on every host, no action needed", {"disk", "usage", "&lt;", "90%", "on", "every", "host,",
                                                              "no", "action", "needed"}},
    };
    std::vector<std::string> pieces;
    for (const auto& c : cases) pieces.push_back(c.html);
    const auto lines = LabelledLines(pieces);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].words) << cases[i].html;
}

// "<!-->" and "<!--->" are comments that end where they start, as HTML reads them; what follows
// them prints. Read as the start of a longer comment they hid the rest of the mail.
TEST_F(PrintCommandTest, AnEmptyCommentHidesNothingAfterIt) {
    const auto job = Print("<p>" + token_ + " one<!-->two <!--->three <!--[if !mso]><!-->four<!--<![endif]-->"
                           " <!-- hidden -->five");
    ASSERT_FALSE(job.data.empty());
    const std::string text = printtest::PdfText(job.data);
    ExpectWordsInOrder(text, {token_, "onetwo", "three", "four", "five"});
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

// "browser</a>." prints "browser.": no space where the source has no white space, also on a
// justified line that a long word after it leaves half empty.
TEST_F(PrintCommandTest, NoSpaceWhereTheSourceHasNone) {
    const auto job = Print("<p>" + token_ + " Open it in the <a href=x>browser</a>. Then <b>Total</b>: 5 "
                           "(<i>see</i>)<p align=justify>Open the <a href=y>viewer</a>. " + std::string(60, 'M'));
    ASSERT_FALSE(job.data.empty());
    const auto words = WordsByText(job.data, 1, {"browser.", "Total:", "(see)", "viewer."});
    (void)words;
}

}  // namespace
