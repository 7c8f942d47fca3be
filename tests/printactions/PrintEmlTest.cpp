// The service program's "printeml" command, through the real program and the test CUPS server.
#include "PrintActionSupport.h"
#include "base/Strings.h"
#include "platform/paths/Root.h"
#include "support/ServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

using namespace servicetest;

class PrintEmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ForgiveFontconfigLeakInChildren(); }
    void SetUp() override { std::filesystem::create_directories(DataFolder()); }

    static std::filesystem::path DataFolder() { return platform::paths::UnderRoot("/var/lib/Tavrel"); }
    void WriteTemplate(const std::string& text) const { printtest::WriteBytes(DataFolder() / "template.txt", text); }

    std::filesystem::path SavedMessage(const std::string& raw) const {
        const auto file = dir_.Path() / "saved.eml";
        printtest::WriteBytes(file, raw);
        return file;
    }

    // Runs the service program (by default the one of the build) and waits for its end.
    std::optional<int> Run(const std::vector<std::string>& arguments,
                           const std::filesystem::path& program = tvtest::BinaryPath("tavrel-service")) {
        Child child(program, arguments, dir_.Path());
        const auto code = child.WaitForExit(90s);
        errors_ = child.Errors();
        return code;
    }

    std::optional<printtest::CapturedJob> NewJob(const std::function<bool(const printtest::CapturedJob&)>& test) const {
        return printactions::NewJob(before_, test);
    }

    tvtest::TempRoot root_;
    tvtest::TempDir dir_;
    std::string errors_;
    const std::string token_ = printtest::UniqueToken();
    const std::set<std::filesystem::path> before_ = printactions::JobsSoFar();
};

TEST_F(PrintEmlTest, PrintEmlPrintsTheBodyAndTheAttachments) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const auto file = SavedMessage(printactions::MultipartMessage(
        "Saved " + token_, "the body", {{"sheet.pdf", "application/pdf", printactions::TextPdf("sheet " + token_)}}));
    EXPECT_EQ(Run({"printeml", file.string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}), 0)
        << errors_ << ReadFile(LogPath());
    const auto body = NewJob([&](const printtest::CapturedJob& job) {
        return job.info.at("title") == "Tavrel Message" &&
               printtest::PdfText(job.data).find("Subject: Saved " + token_) != std::string::npos;
    });
    ASSERT_TRUE(body) << "no job with the body";
    EXPECT_THAT(printtest::PdfText(body->data), HasSubstr("the body"));
    const auto pdf = NewJob([&](const printtest::CapturedJob& job) {
        return job.info.at("title") == "sheet.pdf" && printtest::PdfText(job.data).find("sheet " + token_) != std::string::npos;
    });
    EXPECT_TRUE(pdf) << "no docspool job with the attachment";
    EXPECT_THAT(LogTexts(), Contains("Printing PDF attachment: sheet.pdf"));
}

// Encoded words in the header block of the print template, every one of them: a subject whose
// first word ends in "=" padding and is folded onto a second word, and display names in From, To
// and Cc. Each header's words read back from its line.
TEST_F(PrintEmlTest, EncodedHeadersPrintWhole) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const std::string raw =
        "From: =?UTF-8?B?0JDQvdC90LA=?=\r\n =?UTF-8?B?INCf0LXRgtGA0L7QstCw?= <anna@example.org>\r\n"
        "To: =?utf-8?q?Zo=C3=AB?= =?ISO-8859-1?Q?_M=FCller?= <zoe@example.org>\r\n"
        "Cc: =?UTF-8?B?0JHQvtGA0LjRgQ==?= =?UTF-8?B?INCa0LDRgNC/0L7Qsg==?= <boris@example.org>\r\n"
        "Subject: =?UTF-8?B?0JfQsNC60LDQtyDQv9C+0LTRgtCy0LXRgNC20LTRkdC9Lg==?=\r\n"
        " =?UTF-8?B?IM6VzrvOu863zr3Ouc66zqw=?= tail " + token_ + "\r\n"
        "Date: Tue, 02 Jan 2024 10:20:30 +0100\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n\r\nthe body\r\n";
    EXPECT_EQ(Run({"printeml", SavedMessage(raw).string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}), 0)
        << errors_ << ReadFile(LogPath());
    const auto body = NewJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find(token_) != std::string::npos;
    });
    ASSERT_TRUE(body) << "no job with the body";
    const auto words = printtest::PdfWords(body->data, 1);
    const struct {
        const char* label;
        std::vector<std::string> words;
    } lines[] = {
        {"From:", {"\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0",
                   "&lt;anna@example.org&gt;"}},
        {"To:", {"Zo\xC3\xAB", "M\xC3\xBCller", "&lt;zoe@example.org&gt;"}},
        {"Cc:", {"\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81", "\xD0\x9A\xD0\xB0\xD1\x80\xD0\xBF\xD0\xBE\xD0\xB2",
                 "&lt;boris@example.org&gt;"}},
        {"Subject:", {"\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7",
                      "\xD0\xBF\xD0\xBE\xD0\xB4\xD1\x82\xD0\xB2\xD0\xB5\xD1\x80\xD0\xB6\xD0\xB4\xD1\x91\xD0\xBD.",
                      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "tail", token_}},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.label);
        const auto found = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == line.label; });
        ASSERT_NE(found, words.end()) << line.label << " not printed";
        std::vector<std::string> printed;
        for (auto w = std::next(found); w != words.end() && std::abs(w->yMin - found->yMin) < 1; ++w) printed.push_back(w->text);
        EXPECT_EQ(printed, line.words);
    }
}

// A zero byte in a body, plain or HTML, is left out; the words after it print.
TEST_F(PrintEmlTest, AZeroByteInTheBodyLosesNothingAfterIt) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    for (const std::string type : {"text/plain", "text/html"}) {
        SCOPED_TRACE(type);
        const std::string mark = token_ + (type == "text/html" ? "h" : "p");
        const std::string raw = "From: a@example.org\r\nTo: b@example.org\r\nSubject: " + mark +
                                "\r\nMIME-Version: 1.0\r\nContent-Type: " + type +
                                "; charset=utf-8\r\n\r\nbefore" + std::string(1, '\0') + "after zero\r\nnext line\r\n";
        EXPECT_EQ(Run({"printeml", SavedMessage(raw).string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}), 0)
            << errors_ << ReadFile(LogPath());
        const auto body = NewJob([&](const printtest::CapturedJob& job) {
            return printtest::PdfText(job.data).find(mark) != std::string::npos;
        });
        ASSERT_TRUE(body) << "no job with the body";
        const std::string text = printtest::PdfText(body->data);
        EXPECT_THAT(text, HasSubstr("beforeafter zero"));
        EXPECT_THAT(text, HasSubstr("next line"));
    }
}

// Pictures of a multipart/related message, each named by its content id, are drawn in the body's
// job: also where the id is written without its angle brackets or the type in capitals.
TEST_F(PrintEmlTest, AnInlinePictureIsPrintedWithTheBody) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const std::string png =
        printactions::Base64(printtest::ReadFile(tvtest::SourcePath("tests/fixtures/images/quadrants.png")));
    const struct {
        const char* contentId;
        const char* type;
        const char* source;
    } pictures[] = {
        {"<logo@example.org>", "image/png", "cid:logo@example.org"},
        {"bare-id@example.org", "image/png", "cid:bare-id@example.org"},
        {"<capitals@example.org>", "IMAGE/PNG", "CID:capitals@example.org"},
    };
    std::string html = "<p>before</p>";
    std::string parts;
    for (const auto& picture : pictures) {
        html += std::string("<p><img src=\"") + picture.source + "\"></p>";
        parts += std::string("--rel\r\nContent-Type: ") + picture.type + "\r\nContent-Transfer-Encoding: base64\r\n" +
                 "Content-ID: " + picture.contentId + "\r\n\r\n" + png;
    }
    const std::string raw =
        "From: Alice Sender <alice@example.org>\r\nTo: bob@example.com\r\nSubject: Logo " + token_ +
        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
        "--rel\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "<p>after</p>\r\n" + parts + "--rel--\r\n";
    EXPECT_EQ(Run({"printeml", SavedMessage(raw).string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}), 0)
        << errors_ << ReadFile(LogPath());
    const auto body = NewJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find("Subject: Logo " + token_) != std::string::npos;
    });
    ASSERT_TRUE(body) << "no job with the body";
    // The first picture keeps its 96 pixels; cairo pads the others, which fall between its pixels.
    const auto sizes = printtest::PdfImageSizes(body->data);
    EXPECT_THAT(sizes, Contains("96x96"));
    EXPECT_EQ(sizes.size(), std::size(pictures));
}

// Chinese and Japanese text, which the template's Latin faces lack, is drawn in the fallback face
// that fontconfig offers (the package list installs one): the words read back from the page.
TEST_F(PrintEmlTest, ChineseAndJapaneseTextPrintsInTheFallbackFace) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87\xe9\x82\xae\xe4\xbb\xb6";           // Chinese mail
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab";  // Japanese mail
    const auto file = SavedMessage(
        printactions::MultipartMessage("Letters " + token_, "<p>" + chinese + " " + japanese + "</p>", {}));
    EXPECT_EQ(Run({"printeml", file.string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}), 0)
        << errors_ << ReadFile(LogPath());
    const auto body = NewJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find("Letters " + token_) != std::string::npos;
    });
    ASSERT_TRUE(body) << "no job with the body";
    const std::string text = printtest::PdfText(body->data);
    EXPECT_THAT(text, HasSubstr(chinese));
    EXPECT_THAT(text, HasSubstr(japanese));
    EXPECT_THAT(printtest::RunProgram({"/usr/bin/pdffonts", body->data.string()}).out, HasSubstr("WenQuanYi"));
}

// A program without its actions module cannot print: both print commands say why and fail.
TEST_F(PrintEmlTest, WithoutTheActionModuleThePrintCommandsFail) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const auto message = SavedMessage(printactions::MultipartMessage("Refused " + token_, "the body", {}));
    const auto page = dir_.Path() / "page.html";
    printtest::WriteBytes(page, "<p>Refused " + token_ + "</p>");
    const tvtest::TempDir install;
    const auto program = install.Path() / "tavrel-service";
    std::filesystem::copy_file(tvtest::BinaryPath("tavrel-service"), program);
    const std::string loadError =
        "Error: Unable to load the actions' work from " + (install.Path() / "tavrel-actions.so").string() + ": ";
    const std::string queue = printactions::Queue("TAVREL_CUPS_PDF_QUEUE");
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"print", page.string(), queue},
                                                                       {"printeml", message.string(), queue}}) {
        SCOPED_TRACE(arguments[0]);
        std::filesystem::remove(LogPath());
        EXPECT_EQ(Run(arguments, program), 1) << errors_;
        const auto log = LogTexts();
        ASSERT_EQ(log.size(), 1u) << ReadFile(LogPath());
        EXPECT_THAT(log[0], HasSubstr(loadError));
    }
}

// A print command that fails on the printer ends with a non-zero exit code, and its log line names the
// printer (or the print server that does not answer) and why.
TEST_F(PrintEmlTest, PrintCommandsThatFailOnThePrinterEndNonZeroAndSayWhy) {
    WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    const auto message = SavedMessage(printactions::MultipartMessage("Failing " + token_, "the body", {}));
    const auto page = dir_.Path() / "page.html";
    printtest::WriteBytes(page, "<p>Failing " + token_ + "</p>");
    const std::string queue = printactions::Queue("TAVREL_CUPS_PDF_QUEUE");
    const std::string refusing = printactions::Queue("TAVREL_CUPS_REJECT_QUEUE");
    const std::string server = tvtest::PeerSetting("CUPS_SERVER");
    const std::string noServer = (dir_.Path() / "no-server.sock").string();
    const struct {
        const char* name;
        std::string printer;
        std::string cupsServer;
        std::string logged;
    } cases[] = {
        {"unknown printer", "no-such-queue", server, "Printer not found: no-such-queue"},
        {"refusing printer", refusing, server, "The printer is not accepting jobs: creating a job on " + refusing},
        {"no print server", queue, noServer, "The print server is not reachable: " + noServer},
    };
    for (const auto& c : cases) {
        for (const auto& arguments : std::vector<std::vector<std::string>>{{"print", page.string(), c.printer},
                                                                           {"printeml", message.string(), c.printer}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + arguments[0]);
            std::filesystem::remove(LogPath());
            setenv("CUPS_SERVER", c.cupsServer.c_str(), 1);
            const auto code = Run(arguments);
            setenv("CUPS_SERVER", server.c_str(), 1);
            EXPECT_EQ(code, 1) << errors_;
            EXPECT_THAT(LogTexts(), Contains(HasSubstr(c.logged))) << ReadFile(LogPath());
        }
    }
}

// The helpers are taken from beside the service program, whatever else the system has: a copy of
// the program with a stand-in docspool, and one with none. A helper that is not there is named, and
// ends the action at once: the next attachment would not print either. pagespool is never there.
TEST_F(PrintEmlTest, DocspoolIsTheOneBesideTheProgram) {
    WriteTemplate("<!--cont-->{Subject}");
    const auto file = SavedMessage(printactions::MultipartMessage(
        token_, "body",
        {{"sheet.pdf", "application/pdf", printactions::TextPdf(token_)},
         {"scan.tif", "image/tiff", printtest::MakeTiff({{10, 10, 0, 0, 0}})}}));
    const struct {
        const char* name;
        const char* standIn;  // the script put beside the program as docspool, or none
        const char* logged;   // after the install folder, when the text names it
        bool tiffTried;       // docspool's failure was the PDF's own
    } cases[] = {
        {"exits 7", "#!/bin/sh\nexit 7\n", "Error: Unknown return code from Docspool. (377 actions)", true},
        {"exits 1", "#!/bin/sh\nexit 1\n", "Error: Incorrect parameters calling Docspool (364 actions)", true},
        {"missing", nullptr, "/docspool: No such file or directory 2 (339 actions)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tvtest::TempDir install;
        const auto program = install.Path() / "tavrel-service";
        std::filesystem::copy_file(tvtest::BinaryPath("tavrel-service"), program);
        std::filesystem::copy_file(tvtest::BinaryPath("tavrel-actions.so"), install.Path() / "tavrel-actions.so");
        if (c.standIn) {
            printtest::WriteBytes(install.Path() / "docspool", c.standIn);
            std::filesystem::permissions(install.Path() / "docspool", std::filesystem::perms::owner_all);
        }
        std::filesystem::remove(LogPath());
        // Either way a helper could not start: the system error's code.
        EXPECT_EQ(Run({"printeml", file.string(), printactions::Queue("TAVREL_CUPS_PDF_QUEUE")}, program), 2) << errors_;
        const std::string folder = install.Path().string();
        const std::string logged = c.logged[0] == '/' ? "Cannot start " + folder + c.logged : c.logged;
        const std::string noPagespool = "Cannot start " + folder + "/pagespool: No such file or directory 2";
        const auto log = LogTexts();
        EXPECT_THAT(log, Contains("Attachment sheet.pdf failed: " + logged));
        EXPECT_EQ(std::ranges::count_if(log, [&](const std::string& line) {
                      return line.starts_with("Attachment scan.tif failed: " + noPagespool);
                  }),
                  c.tiffTried ? 1 : 0);
        // The helper that could not start ends the action, logged once more at its end.
        ASSERT_FALSE(log.empty());
        EXPECT_TRUE(log.back().starts_with(c.tiffTried ? noPagespool : logged)) << log.back();
    }
}

}  // namespace
