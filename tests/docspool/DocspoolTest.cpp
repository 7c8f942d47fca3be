// docspool run as a program: its exit codes, its standard output and the jobs it sends to the
// test CUPS server.
#include "PdfFixtures.h"
#include "PrintTestSupport.h"

#include "support/PythonPeer.h"

#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using printtest::RunProgram;

const std::string Usage =
    "Docspool\nCopyright Kestrane\n\nSyntax:\n\ndocspool printername filename\n\n";

std::string Docspool() {
    return tvtest::BinaryPath("docspool").string();
}

std::string PdfQueue() {
    return tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
}

// The expected line with each "%" replaced by the file's path.
std::string Named(std::string line, const std::filesystem::path& file) {
    for (auto at = line.find('%'); at != std::string::npos; at = line.find('%', at + file.string().size())) {
        line.replace(at, 1, file.string());
    }
    return line;
}

class DocspoolTest : public ::testing::Test {
protected:
    tvtest::TempDir dir;
    std::filesystem::path File(const std::string& name) const { return dir.Path() / name; }
};

TEST_F(DocspoolTest, WrongArgumentCountsPrintTheUsageBeforeLoadingTheLibrary) {
    // A copy without its library: the arguments are checked first, so the answer is still 1.
    const auto lonely = File("docspool");
    std::filesystem::copy_file(Docspool(), lonely);
    for (const auto& program : {Docspool(), lonely.string()}) {
        const std::vector<std::vector<std::string>> cases = {
            {program}, {program, "printer"}, {program, "printer", "file.pdf", "extra"}};
        for (const auto& arguments : cases) {
            const auto result = RunProgram(arguments);
            EXPECT_EQ(result.exitCode, 1) << program << " with " << arguments.size() - 1 << " arguments";
            EXPECT_EQ(result.out, Usage);
        }
    }
}

TEST_F(DocspoolTest, WithoutItsLibraryBesideItEndsWithTwo) {
    const auto lonely = File("docspool");
    std::filesystem::copy_file(Docspool(), lonely);
    const auto pdf = File("a.pdf");
    printtest::WriteTextPdf(pdf, {"one"});
    const auto result = RunProgram({lonely.string(), "tavrel-pdf", pdf.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "Unable to load quick pdf library: " + File("libtavrelpdf.so.1").string() +
                              ": cannot open shared object file: No such file or directory\n");
}

// The line names the file and says why, in words: a missing file says so.
TEST_F(DocspoolTest, FilesThatAreNoPdfAreNotAnalysable) {
    printtest::WriteBytes(File("letter.txt"), "Dear reader,\nthis is no PDF.\n");
    printtest::WriteBytes(File("empty.pdf"), "");
    std::filesystem::create_directory(File("folder.pdf"));
    const std::pair<const char*, const char*> cases[] = {
        {"letter.txt", "not a PDF document that can be read"},
        {"empty.pdf", "not a PDF document that can be read"},
        {"missing.pdf", "No such file or directory"},
        {"folder.pdf", "Is a directory"},
    };
    for (const auto& [name, reason] : cases) {
        const auto result = RunProgram({Docspool(), "tavrel-pdf", File(name).string()});
        EXPECT_EQ(result.exitCode, 6) << name;
        EXPECT_EQ(result.out, "Unable to analyse file: " + File(name).string() + ": " + reason + "\n") << name;
    }
}

// A file named relative to the folder docspool runs in prints as by its full path.
TEST_F(DocspoolTest, AFileNamedRelativeToTheWorkingFolderPrints) {
    const std::string token = printtest::UniqueToken();
    std::filesystem::create_directory(File("sub"));
    printtest::WriteTextPdf(File("sub") / "relative.pdf", {"Relative " + token});
    const auto result = RunProgram({"/usr/bin/env", "--chdir=" + dir.Path().string(), Docspool(), PdfQueue(),
                                    "sub/relative.pdf"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Analysis info: 0\n");
    const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find(token) != std::string::npos;
    });
    EXPECT_TRUE(job) << "no captured job holds " << token;
}

TEST_F(DocspoolTest, DocumentsThatDoNotLoadEndWithThreeAndTheLibraryError) {
    const auto good = File("good.pdf");
    printtest::WriteTextPdf(good, {"first", "second"});
    printtest::WriteBytes(File("damaged.pdf"), "%PDF-1.4\n1 0 obj\n<< /Type /Catalog\nendobj\ngarbage\n");
    // Protected by a user password: analysable (the encryption kind shows), not loadable.
    ASSERT_EQ(RunProgram({"/usr/bin/qpdf", "--encrypt", "secret", "owner", "256", "--", good.string(),
                   File("locked.pdf").string()})
                  .exitCode,
              0);
    // More pages than one job may print.
    printtest::WriteTextPdf(File("huge.pdf"), std::vector<std::string>(1001, "page"));

    struct Case {
        const char* name;
        std::string out;
    };
    const Case cases[] = {
        {"damaged.pdf", "Analysis info: 0\nUnable to load PDF document (2): %: not a PDF document that can be read\n"},
        {"locked.pdf", "Analysis info: 12\nUnable to load PDF document (3): %: the document is encrypted with a "
                       "password\n"},
        {"huge.pdf", "Analysis info: 0\nUnable to load PDF document (4): %: more pages than one job may print\n"},
    };
    for (const auto& c : cases) {
        const auto result = RunProgram({Docspool(), PdfQueue(), File(c.name).string()});
        EXPECT_EQ(result.exitCode, 3) << c.name;
        EXPECT_EQ(result.out, Named(c.out, File(c.name))) << c.name;
    }
}

TEST_F(DocspoolTest, AnUnknownOrRefusingPrinterFailsThePrinting) {
    const auto pdf = File("a.pdf");
    printtest::WriteTextPdf(pdf, {"one"});
    const std::string refusing = tvtest::PeerSetting("TAVREL_CUPS_REJECT_QUEUE");
    const std::pair<std::string, std::string> cases[] = {
        {"no-such-printer", "no-such-printer: no such printer"},
        {"", "\"\": no such printer"},
        {refusing, refusing + ": the printer refused or failed the job"},
    };
    for (const auto& [printer, line] : cases) {
        const auto result = RunProgram({Docspool(), printer, pdf.string()});
        EXPECT_EQ(result.exitCode, 4) << printer;
        EXPECT_EQ(result.out, "Analysis info: 0\nError printing PDF document: " + pdf.string() + " on " + line + "\n")
            << printer;
    }
}

TEST_F(DocspoolTest, PrintsEveryPageAsOneJobWithItsTitle) {
    const std::string token = printtest::UniqueToken();
    const std::vector<std::string> texts = {"Alpha " + token, "Bravo " + token, "Charlie " + token};
    const auto pdf = File("three.pdf");
    printtest::WriteTextPdf(pdf, texts);

    const auto result = RunProgram({Docspool(), PdfQueue(), pdf.string()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Analysis info: 0\n");
    EXPECT_EQ(result.err, "");  // nothing to complain about, no leak either

    const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find(token) != std::string::npos;
    });
    ASSERT_TRUE(job) << "no captured job holds " << token;
    EXPECT_EQ(job->info.at("title"), "three.pdf");
    EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "3");
    // The queue's own paper, A4: the A4 pages print 1:1, each text where the document has it.
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842");
    for (size_t page = 0; page < texts.size(); ++page) {
        EXPECT_NE(printtest::PdfText(job->data, static_cast<int>(page) + 1).find(texts[page]),
                  std::string::npos)
            << "page " << page + 1;
        const auto words = printtest::PdfWords(job->data, static_cast<int>(page) + 1);
        ASSERT_FALSE(words.empty()) << "page " << page + 1;
        EXPECT_NEAR(words[0].xMin, 50, 0.5) << "page " << page + 1;
        EXPECT_NEAR(words[0].yMax, 100, 5) << "page " << page + 1;
    }
}

TEST_F(DocspoolTest, LandscapeAndOversizedPagesAreTurnedAndShrunkOntoThePaper) {
    const std::string token = printtest::UniqueToken();
    const auto pdf = File("wide.pdf");
    printtest::WriteTextPdf(pdf, {"Wide " + token}, 1684, 1191);  // A2 landscape
    const auto result = RunProgram({Docspool(), PdfQueue(), pdf.string()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find(token) != std::string::npos;
    });
    ASSERT_TRUE(job);
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842");
}

TEST_F(DocspoolTest, DocumentsEncryptedWithoutAUserPasswordAreDecryptedAndPrinted) {
    const std::string token = printtest::UniqueToken();
    const auto plain = File("plain.pdf");
    printtest::WriteTextPdf(plain, {"Restricted " + token});
    struct Case {
        const char* bits;
        const char* kind;
    };
    for (const auto& c : {Case{"40", "7"}, Case{"128", "8"}, Case{"256", "12"}}) {
        const auto locked = File(std::string("owner-") + c.bits + ".pdf");
        ASSERT_EQ(RunProgram({"/usr/bin/qpdf", "--allow-weak-crypto", "--encrypt", "", "owner", c.bits,
                       "--extract=n", "--", plain.string(), locked.string()})
                      .exitCode,
                  0)
            << c.bits;
        const auto result = RunProgram({Docspool(), PdfQueue(), locked.string()});
        EXPECT_EQ(result.exitCode, 0) << c.bits << result.out << result.err;
        EXPECT_EQ(result.out, std::string("Analysis info: ") + c.kind + "\n");
    }
    const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
        return printtest::PdfText(job.data).find(token) != std::string::npos;
    });
    EXPECT_TRUE(job);
}

TEST_F(DocspoolTest, HostileDocumentsEndInTimeWithTheRightCode) {
    // A truncated document: the reader rebuilds what it can or gives up; it never hangs.
    const auto good = File("good.pdf");
    printtest::WriteTextPdf(good, {"first", "second", "third"});
    const std::string bytes = printtest::ReadFile(good);
    printtest::WriteBytes(File("truncated.pdf"), bytes.substr(0, bytes.size() / 2));
    // A page whose drawing multiplies beyond any time limit.
    printtest::WriteBytes(File("exploding.pdf"), printtest::ExplodingPdf(12, 10));
    // A page tree that holds itself, and one without pages.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";
    printtest::WriteBytes(File("loop.pdf"),
                          printtest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page}));
    printtest::WriteBytes(File("no-pages.pdf"),
                          printtest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [] /Count 0 >>"}));

    struct Case {
        const char* name;
        int exitCode;
        std::string out;
    };
    const std::string on = "% on " + PdfQueue();
    const Case cases[] = {
        {"truncated.pdf", 3, "Analysis info: 0\nUnable to load PDF document (2): %: not a PDF document that can be read\n"},
        {"exploding.pdf", 4,
         "Analysis info: 0\nError printing PDF document: " + on + ": reading or drawing the document took too long\n"},
        {"loop.pdf", 4, "Analysis info: 0\nError printing PDF document: " + on + ": a page could not be drawn\n"},
        {"no-pages.pdf", 4, "Analysis info: 0\nError printing PDF document: " + on + ": the document has no pages to print\n"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = RunProgram({Docspool(), PdfQueue(), File(c.name).string()});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.out, Named(c.out, File(c.name))) << c.name;
        // Well inside the 32 seconds the service waits.
        EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
    }
}

}  // namespace

namespace {

// Points the program's CUPS clients (through the environment it inherits) at another server.
class CupsServerForChildren {
public:
    explicit CupsServerForChildren(const std::string& server) : previous_(tvtest::PeerSetting("CUPS_SERVER")) {
        setenv("CUPS_SERVER", server.c_str(), 1);
    }
    ~CupsServerForChildren() { setenv("CUPS_SERVER", previous_.c_str(), 1); }
    CupsServerForChildren(const CupsServerForChildren&) = delete;
    CupsServerForChildren& operator=(const CupsServerForChildren&) = delete;

private:
    std::string previous_;
};

// A print server that does not answer is told apart from a printer that does not exist.
TEST_F(DocspoolTest, APrintServerThatDoesNotAnswerIsNamedAsTheReason) {
    const auto pdf = File("a.pdf");
    printtest::WriteTextPdf(pdf, {"one"});
    printtest::RunResult result;
    {
        const CupsServerForChildren server((dir.Path() / "no-server.sock").string());
        result = RunProgram({Docspool(), PdfQueue(), pdf.string()});
    }
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "Analysis info: 0\nError printing PDF document: " + pdf.string() + " on " + PdfQueue() +
                              ": the print server does not answer\n");
}

// A print server that stops taking the document leaves the submission waiting; the watchdog ends
// the run in time, and as the server makes a job only of a whole document, none is left queued.
TEST_F(DocspoolTest, AStalledSubmissionEndsInTimeAndLeavesNoJob) {
    const auto pdf = File("stalled.pdf");
    printtest::WriteTextPdf(pdf, {"stalled " + printtest::UniqueToken()});
    const tvtest::TempDir relayDir;
    const std::string relay = (relayDir.Path() / "relay.sock").string();
    const auto relayLog = relayDir.Path() / "relay.log";
    const tvtest::PythonPeer proxy("tests/docspool/stalling_proxy.py",
                                   {relay, tvtest::PeerSetting("CUPS_SERVER"), relayLog.string()});
    printtest::RunResult result;
    const auto start = std::chrono::steady_clock::now();
    {
        const CupsServerForChildren server(relay);
        result = RunProgram({Docspool(), PdfQueue(), pdf.string()});
    }
    // Within the 32 seconds the service waits. The watchdog counts from the program's start, so the
    // start itself (slow under the sanitizers on a loaded machine) comes on top of its 28 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(32));
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "Analysis info: 0\nError printing PDF document: " + pdf.string() + " on " + PdfQueue() +
                              ": the print server did not take the job in time\n");

    const std::string relayed = printtest::ReadFile(relayLog);
    ASSERT_NE(relayed.find("stalled"), std::string::npos) << relayed;
    EXPECT_EQ(relayed.find("job "), std::string::npos) << "the server made a job: " << relayed;
}

// Waits until the file holds the text.
bool WaitForText(const std::filesystem::path& file, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (printtest::ReadFile(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The jobs of the queue that wait for the rest of their document: a job is created first and its
// document sent after, and the job of a sender killed in between was held for good once the
// server restarted (else for the server's MultipleOperationTimeout, 15 minutes by default).
int HeldJobs(const std::string& queue) {
    cupsSetServer(tvtest::PeerSetting("CUPS_SERVER").c_str());
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    int held = 0;
    for (int i = 0; i < count; ++i) held += jobs[i].state == IPP_JSTATE_HELD ? 1 : 0;
    cupsFreeJobs(count, jobs);
    return held;
}

// A submission cut short by a kill leaves nothing queued, neither a part of the document nor a job
// waiting for the rest: the server makes a job only of a whole document.
TEST_F(DocspoolTest, AKilledSubmissionLeavesNoJobQueued) {
    const auto pdf = File("killed.pdf");
    printtest::WriteTextPdf(pdf, {"killed " + printtest::UniqueToken()});
    const tvtest::TempDir relayDir;
    const std::string relay = (relayDir.Path() / "relay.sock").string();
    const auto relayLog = relayDir.Path() / "relay.log";
    const tvtest::PythonPeer proxy("tests/docspool/stalling_proxy.py",
                                   {relay, tvtest::PeerSetting("CUPS_SERVER"), relayLog.string()});
    const int heldBefore = HeldJobs(PdfQueue());
    pid_t pid = -1;
    {
        const CupsServerForChildren server(relay);
        std::vector<std::string> words = {Docspool(), PdfQueue(), pdf.string()};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ASSERT_GT(pid, 0);
    const bool stalled = WaitForText(relayLog, "stalled", std::chrono::seconds(20));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(stalled) << printtest::ReadFile(relayLog);
    ASSERT_TRUE(WaitForText(relayLog, "client gone", std::chrono::seconds(10))) << printtest::ReadFile(relayLog);

    EXPECT_EQ(printtest::ReadFile(relayLog).find("job "), std::string::npos) << "the server made a job";
    // The server has seen the connection end by now; give it a moment to act on it all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(HeldJobs(PdfQueue()), heldBefore);
}

}  // namespace
