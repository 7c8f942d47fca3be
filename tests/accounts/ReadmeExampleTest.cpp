// The example account of README.md's "Accounts without the desktop", taken from the README itself,
// checked by the real service program against the private Dovecot and CUPS: with only the values a
// reader puts in (server, login, the line of "tavrel-service password", printer, save folder), its
// rules pick the messages they describe and its actions print and save them.
#include "support/DovecotPeer.h"
#include "printactions/PrintActionSupport.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include "common/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using servicetest::Child;
using servicetest::CountIn;
using servicetest::LogPath;
using servicetest::ReadFile;

// The example: the indented block from "<config>" to "</config>" in the README's section.
std::string ReadmeExample() {
    std::istringstream readme(ReadFile(tvtest::SourcePath("README.md")));
    std::string line;
    while (std::getline(readme, line) && line != "## Accounts without the desktop") {
    }
    while (std::getline(readme, line) && line != "    <config>") {
    }
    std::string example;
    for (; readme && line.rfind("    ", 0) == 0; std::getline(readme, line)) {
        example += line.substr(4) + "\n";
        if (line == "    </config>") return example;
    }
    return {};
}

// Replaces every `from` by `to`; the example must hold it exactly `count` times.
void Fill(std::string& text, const std::string& from, const std::string& to, std::size_t count) {
    std::size_t found = 0;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++found;
    }
    EXPECT_EQ(found, count) << from;
}

class ReadmeExampleTest : public ::testing::Test {
protected:
    void SetUp() override { servicetest::ForgiveFontconfigLeakInChildren(); }

    // The line "tavrel-service password" prints for the password, as the README has the reader
    // make it.
    std::string ProtectedPassword(const std::string& password) {
        const auto input = output_.Path() / "password";
        std::ofstream(input) << password << "\n";
        Child command(tvtest::BinaryPath("tavrel-service"), {"password"}, output_.Path(), input);
        EXPECT_EQ(command.WaitForExit(30s), 0) << command.Errors();
        std::string line = command.Output();
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }

    tvtest::TempRoot root_;
    tvtest::TempDir output_;
    tvtest::TempDir saved_;
};

TEST_F(ReadmeExampleTest, TheDocumentedAccountPrintsAndSavesWhatItsRulesPick) {
    std::string example = ReadmeExample();
    ASSERT_FALSE(example.empty()) << "README.md has no example account";

    const auto account = mailtest::NewAccount("correct horse " + root_.Path().filename().string());
    const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
    Fill(example, "<server>mail.example.com</server>", "<server>localhost</server>", 1);
    Fill(example, "<account>printer@example.com</account>", "<account>" + account.user + "</account>", 1);
    Fill(example, "PASTE-THE-LINE-HERE", ProtectedPassword(account.password), 1);
    Fill(example, "office-laser", queue, 2);
    Fill(example, "/srv/printed-mail", saved_.Path().string(), 1);

    const auto data = PathFromWide(GetDataFolder());
    std::filesystem::create_directories(data);
    std::ofstream(data / "tvconfig.xml") << example;
    std::ofstream(data / "template.txt") << ReadFile(tvtest::SourcePath("packaging/template.txt"));

    // The rules take mail from example.com whose subject does not say "[no print]".
    const std::string tag = root_.Path().filename().string();
    const std::string order = "Order " + tag;
    mailtest::Seed(account, "INBOX",
                   {printactions::MultipartMessage(order, "Please send two boxes.",
                                                   {{"invoice.pdf", "application/pdf",
                                                     printactions::TextPdf("Invoice " + tag), ""}},
                                                   "Shop <orders@example.com>"),
                    printactions::MultipartMessage("[no print] Note " + tag, "Only to read.", {},
                                                   "Shop <orders@example.com>"),
                    printactions::MultipartMessage("Offer " + tag, "Buy now.", {}, "Someone <someone@example.org>")});
    const auto jobsBefore = printactions::JobsSoFar();

    Child newcheck(tvtest::BinaryPath("tavrel-service"), {"newcheck"}, output_.Path());
    EXPECT_EQ(newcheck.WaitForExit(120s), 0) << newcheck.Errors() << ReadFile(LogPath());
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Connecting to account Office"), 1u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Processing message"), 1u) << log;
    EXPECT_EQ(CountIn(LogPath(), "Message skipped, rules not matched"), 2u) << log;

    const auto body = printactions::NewJob(jobsBefore, [&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find("Subject: " + order) != std::string::npos;
    });
    EXPECT_TRUE(body) << "no job for the body of " << order;
    if (body) {
        EXPECT_TRUE(printactions::OnQueue(*body, queue));
    }
    const auto invoice = printactions::NewJob(jobsBefore, [&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find("Invoice " + tag) != std::string::npos;
    });
    EXPECT_TRUE(invoice) << "no job for the attachment";

    const auto file = saved_.Path() / (order + ".eml");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << log;
    EXPECT_NE(ReadFile(file).find("Subject: " + order), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(saved_.Path()), std::filesystem::directory_iterator()),
              1);
}

// The steps to a first printed message make the folder the example saves to: without it the save
// fails, which keeps the message on the server and prints its body again at every check.
TEST(ReadmeFirstPrintTest, TheStepsMakeTheFolderTheExampleSavesTo) {
    const std::string example = ReadmeExample();
    const auto start = example.find("<savemessage><path>");
    ASSERT_NE(start, std::string::npos) << example;
    const std::string path = example.substr(start + 19, example.find("</path>", start) - start - 19);
    const std::string folder = path.substr(0, path.rfind('/'));

    std::istringstream readme(ReadFile(tvtest::SourcePath("README.md")));
    std::string line;
    while (std::getline(readme, line) && line != "## A first printed message without the desktop") {
    }
    bool made = false;
    while (std::getline(readme, line) && !line.starts_with("## ")) {
        std::string command = line.substr(0, line.find(" #"));
        command.erase(command.find_last_not_of(' ') + 1);
        if (line.starts_with("    ") && (command.find("install -d") != std::string::npos ||
                                        command.find("mkdir") != std::string::npos)) {
            made = made || command.ends_with(" " + folder);
        }
    }
    EXPECT_TRUE(made) << "no step makes " << folder;
}

}  // namespace
