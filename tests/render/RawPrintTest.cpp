// Raw jobs through the test CUPS server: bytes arrive unchanged, nothing is sent for nothing, and
// a failure leaves nothing printed.
#include "../docspool/PrintTestSupport.h"
#include "ExceptionWhere.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/print/CupsJob.h"
#include "platform/print/FileJobTitle.h"
#include "platform/print/RawJob.h"
#include "service/print/RawPrint.h"
#include "support/PythonPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The raw queue's name from the test settings, widened for the print calls.
std::wstring RawQueue() { return ToWide(tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")); }


// Bytes of every value, `size` of them, starting with a token that finds them again.
std::string Bytes(const std::string& token, std::size_t size) {
    // The token and a newline come first so JobHolding can find the data. Then i * 7 % 256 runs
    // through all 256 byte values, because 7 and 256 share no factor: 0, 7, ..., 252, 3, 10, and
    // so on.
    std::string bytes = token + '\n';
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes += static_cast<char>(i * 7 % 256);
    // Cuts the data back when the token alone is longer than size.
    bytes.resize(size);
    return bytes;
}

class RawPrintTest : public ::testing::Test {
protected:
    tvtest::TempDir dir;
    const std::string token = printtest::UniqueToken();

    // Both finders only match captured files whose names start with tavrel-raw-. JobTitled matches
    // the job's title; JobHolding matches the file's contents.
    std::optional<printtest::CapturedJob> JobTitled(const std::string& title) const {
        return printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return job.data.filename().string().rfind("tavrel-raw-", 0) == 0 && job.info.at("title") == title;
        });
    }
    std::optional<printtest::CapturedJob> JobHolding(const std::string& text) const {
        return printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return job.data.filename().string().rfind("tavrel-raw-", 0) == 0 &&
                   printtest::ReadFile(job.data).find(text) != std::string::npos;
        });
    }
};

TEST_F(RawPrintTest, DataArrivesUnchanged) {
    const std::string data = Bytes(token, 5000);
    RawPrintData(RawQueue(), data);
    const auto job = JobHolding(token);
    ASSERT_TRUE(job) << "no captured job with " << token;
    // Data sent without a file goes out under this fixed title.
    EXPECT_EQ(job->info.at("title"), "Tavrel Raw Data");
    EXPECT_EQ(printtest::ReadFile(job->data), data);
}

TEST_F(RawPrintTest, FileArrivesUnchangedUnderItsName) {
    // The sizes are exactly 4096 bytes, one byte past it and far past it. cmp exits 0 only when
    // the captured file matches byte for byte.
    for (const std::size_t size : {std::size_t{4097}, std::size_t{4096}, std::size_t{70000}}) {
        const auto file = dir.Path() / (token + "-" + std::to_string(size) + ".prn");
        const std::string bytes = Bytes(token, size);
        printtest::WriteBytes(file, bytes);
        RawPrintFile(WideFromPath(file), RawQueue());
        // The title is the file's own name, which holds the token and size, so each round finds
        // only its own job.
        const auto job = JobTitled(file.filename().string());
        ASSERT_TRUE(job) << "no captured job titled " << file.filename();
        EXPECT_EQ(printtest::RunProgram({"/usr/bin/cmp", file.string(), job->data.string()}).exitCode, 0) << size;
    }
}

// The print server takes a name of valid UTF-8 without control characters, of up to 255 bytes: a
// job whose name is none is refused or left untitled.
TEST_F(RawPrintTest, TheJobIsTitledByTheFilesOwnNameAsAPrintServerTakesIt) {
    // The 200-character folder makes the path too long for a title while the name stays short, so
    // only the name can become the title.
    const auto folder = dir.Path() / std::string(200, 'f');
    std::filesystem::create_directory(folder);
    // BEL, tab and the two-byte control U+009B each become one underscore, and the valid é is
    // kept.
    const auto file = folder / (token + "\a bell\ttab\xC2\x9B \xC3\xA9t\xC3\xA9.prn");
    printtest::WriteBytes(file, token);
    RawPrintFile(WideFromPath(file), RawQueue());
    const auto job = JobHolding(token);
    ASSERT_TRUE(job) << "no captured job with " << token;
    EXPECT_EQ(job->info.at("title"), token + "_ bell_tab_ \xC3\xA9t\xC3\xA9.prn");

    // Traced through FileJobTitle: a trailing slash leaves an empty title. Newline, DEL and U+0085
    // each give one underscore, so a_b__c. Byte 0xFF becomes U+FFFD, and 300 bytes are cut to 255.
    // 254 bytes plus a two-byte é would make 256, so the é is dropped whole.
    const struct {
        std::string path;
        std::string title;
    } cases[] = {
        {"/tmp/tvtAb12/Report 2026.pdf", "Report 2026.pdf"},
        {"scan.tif", "scan.tif"},
        {"/folder/", ""},
        {"/x/a\nb\x7F\xC2\x85" "c", "a_b__c"},
        {"/x/a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {std::string(300, 'n'), std::string(255, 'n')},
        {"/x/" + std::string(254, 'n') + "\xC3\xA9", std::string(254, 'n')},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::print::FileJobTitle(c.path), c.title) << c.path;
}

TEST_F(RawPrintTest, NothingToSendMakesNoJob) {
    const auto empty = dir.Path() / (token + "-empty.prn");
    printtest::WriteBytes(empty, "");
    // Both empty sends must reach no server.
    RawPrintData(RawQueue(), "");
    RawPrintFile(WideFromPath(empty), RawQueue());
    // Jobs print in order: once a later job is there, an earlier one would be there too.
    RawPrintData(RawQueue(), token + " after");
    ASSERT_TRUE(JobHolding(token + " after"));
    // No job may carry the empty file's name, and any job under the default data title must hold
    // bytes.
    for (const auto& job : printtest::CapturedJobs()) {
        EXPECT_NE(job.info.at("title"), empty.filename().string());
        if (job.info.at("title") == "Tavrel Raw Data") {
            EXPECT_NE(std::filesystem::file_size(job.data), 0u);
        }
    }
}

TEST_F(RawPrintTest, FailuresAndTheirLines) {
    // A file that cannot be opened fails with 2 before the printer is looked at.
    for (const auto& path : {dir.Path() / "missing.prn", dir.Path()}) {
        // A missing file and a directory both fail with 2 at the same place, so the unknown
        // printer is never reached.
        try {
            RawPrintFile(WideFromPath(path), L"no-such-printer");
            ADD_FAILURE() << path << " must fail";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), 2u) << path;
            EXPECT_EQ(Where(e), "(23 rawprint)") << path;
        }
    }
    const auto file = dir.Path() / "one.prn";
    printtest::WriteBytes(file, "x");
    const std::string reject = tvtest::PeerSetting("TAVREL_CUPS_REJECT_QUEUE");
    // The file exists here, so its cases get past opening and fail on the printer. The refusing
    // queue's cases end with the server's own reason in brackets.
    const struct {
        std::function<void()> print;
        const char* where;
        std::uint32_t code;
        std::string text;  // what the line says before the code
    } cases[] = {
        {[] { RawPrintData(L"no-such-printer", "x"); }, "(77 rawprint)", platform::errors::kPrinterNotFound,
         "Printer not found: no-such-printer"},
        {[&] { RawPrintFile(WideFromPath(file), L"no-such-printer"); }, "(29 rawprint)",
         platform::errors::kPrinterNotFound, "Printer not found: no-such-printer"},
        {[&] { RawPrintData(ToWide(reject), "x"); }, "(83 rawprint)", platform::errors::kPrinterNotAcceptingJobs,
         "The printer is not accepting jobs: creating a job on " + reject + " (Destination \"" + reject +
             "\" is not accepting jobs.)"},
        {[&] { RawPrintFile(WideFromPath(file), ToWide(reject)); }, "(35 rawprint)",
         platform::errors::kPrinterNotAcceptingJobs,
         "The printer is not accepting jobs: creating a job on " + reject + " (Destination \"" + reject +
             "\" is not accepting jobs.)"},
    };
    // Each message is checked whole: text, a space, the decimal code, a space, then the place.
    for (const auto& c : cases) {
        try {
            c.print();
            ADD_FAILURE() << c.where << " did not throw";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.where;
            EXPECT_EQ(Where(e), c.where);
            EXPECT_EQ(ToNarrow(e.GetMessage(), CP_UTF8), c.text + " " + std::to_string(c.code) + " " + c.where);
        }
    }
}

// A print server that does not answer is told from a printer it does not know.
TEST_F(RawPrintTest, AServerThatDoesNotAnswerIsNamed) {
    // Nothing listens on this socket, so the failure must be kPrinterUnreachable naming the path,
    // not kPrinterNotFound.
    const std::string socket = (dir.Path() / "no-cupsd.sock").string();
    const printtest::CupsServerOverride server(socket);
    try {
        RawPrintData(RawQueue(), "x");
        ADD_FAILURE() << "must fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kPrinterUnreachable);
        EXPECT_EQ(ToNarrow(e.GetMessage(), CP_UTF8), "The print server is not reachable: " + socket +
                                                          " (no connection) 268435475 (77 rawprint)");
    }
}

// A print server that dies once it has the document leaves the job's fate unknown: the failure is
// the environment's, so the message it came from stays on the mail server.
TEST_F(RawPrintTest, AServerThatHangsUpBeforeItsAnswerIsTheEnvironmentsFailure) {
    const std::string relay = (dir.Path() / "relay.sock").string();
    const auto relayLog = dir.Path() / "relay.log";
    // Starts a relay to the server named by CUPS_SERVER that writes to relayLog; hang-up asks it
    // to close the connection before answering.
    const tvtest::PythonPeer proxy("tests/docspool/stalling_proxy.py",
                                   {relay, tvtest::PeerSetting("CUPS_SERVER"), relayLog.string(),
                                    "application/vnd.cups-raw", "hang-up"});
    const printtest::CupsServerOverride server(relay);
    try {
        RawPrintData(RawQueue(), token);
        ADD_FAILURE() << "must fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetKind(), platform::FailureKind::Environment) << ToNarrow(e.GetMessage(), CP_UTF8);
        EXPECT_NE(ToNarrow(e.GetMessage(), CP_UTF8).find("without an answer"), std::string::npos)
            << ToNarrow(e.GetMessage(), CP_UTF8);
    }
    // The log shows the relay really hung up, so the failure above came from that.
    EXPECT_NE(printtest::ReadFile(relayLog).find("hung up"), std::string::npos) << printtest::ReadFile(relayLog);
}

// A print server that stops answering (stopped, not gone) fails the job in time, as the
// environment's failure, instead of holding the check for as long as it is stopped.
TEST_F(RawPrintTest, AServerThatStopsAnsweringFailsTheJobInTime) {
    const std::string relay = (dir.Path() / "relay.sock").string();
    const auto relayLog = dir.Path() / "relay.log";
    const tvtest::PythonPeer proxy("tests/docspool/stalling_proxy.py",
                                   {relay, tvtest::PeerSetting("CUPS_SERVER"), relayLog.string(),
                                    "application/vnd.cups-raw"});
    const printtest::CupsServerOverride server(relay);
    // Sets a 2 second wait limit and restores the default in its destructor, even when an
    // assertion leaves the test early.
    struct ShortWait {
        ShortWait() { platform::print::SetWaitLimitForTesting(std::chrono::seconds(2)); }
        ~ShortWait() { platform::print::SetWaitLimitForTesting(std::nullopt); }
    } wait;
    const auto start = std::chrono::steady_clock::now();
    try {
        RawPrintData(RawQueue(), token);
        ADD_FAILURE() << "must fail";
    } catch (const Exception& e) {
        const std::string text = ToNarrow(e.GetMessage(), CP_UTF8);
        EXPECT_EQ(e.GetKind(), platform::FailureKind::Environment) << text;
        EXPECT_NE(text.find("the print server stopped answering"), std::string::npos) << text;
    }
    // 20 seconds is ten times the limit: this proves the wait was cut short, not its exact length.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(printtest::ReadFile(relayLog).find("stalled"), std::string::npos) << printtest::ReadFile(relayLog);
}

TEST_F(RawPrintTest, AJobLeftUnfinishedIsCancelled) {
    {
        // The job is opened, started and written to but never ended, then destroyed at the block's
        // end.
        platform::print::RawJob job;
        ASSERT_TRUE(job.Open(tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")));
        ASSERT_TRUE(job.Start(ToWide(token + " cancelled")));
        const std::string part = token + " part of a job";
        ASSERT_TRUE(job.Write(part.data(), part.size()));
    }  // a failure would leave here
    // Waiting for a later job on the same queue shows the cancelled part would have arrived by
    // now.
    RawPrintData(RawQueue(), token + " after");
    ASSERT_TRUE(JobHolding(token + " after"));
    for (const auto& job : printtest::CapturedJobs()) {
        EXPECT_NE(job.info.at("title"), token + " cancelled") << "part of a cancelled job printed";
    }
}

}  // namespace
