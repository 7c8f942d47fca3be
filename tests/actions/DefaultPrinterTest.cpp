/*
 * Checks printer lookup against a CUPS server chosen with CupsServerOverride in three setups. The
 * first is the real server named by peer settings. The second is a socket path with nothing behind
 * it. The third is a socket that accepts connections but never replies. That last setup shows that
 * stored print actions naming a printer load without asking the server, and that one naming none
 * gets an empty default once the question fails.
 */
#include "ActionTestSupport.h"
#include "docspool/PrintTestSupport.h"
#include "common/actions/ActionPrinter.h"
#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "platform/print/Printers.h"
#include "support/TestEnvironment.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TEST(DefaultPrinter, IsTheDefaultQueueOfTheRealServer) {
    const printtest::CupsServerOverride server(tvtest::PeerSetting("CUPS_SERVER"));
    const std::string pdfQueue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");

    // The result converts to true when the server answered.
    EXPECT_TRUE(platform::print::CheckServerAnswers());
    EXPECT_EQ(platform::print::DefaultPrinterName(), pdfQueue);
    // The wide name is widened byte by byte from the narrow one, which matches for ASCII queue
    // names.
    EXPECT_EQ(GetDefaultPrinterName(), std::wstring(pdfQueue.begin(), pdfQueue.end()));

    const auto names = platform::print::PrinterNames();
    EXPECT_NE(std::find(names.begin(), names.end(), pdfQueue), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")), names.end());
}

TEST(DefaultPrinter, IsEmptyWhenNoServerAnswers) {
    const tvtest::TempDir dir;
    const printtest::CupsServerOverride server((dir.Path() / "no-such.sock").string());

    // With no server, the default name comes back empty rather than throwing, while listing
    // printers throws.
    EXPECT_EQ(GetDefaultPrinterName(), L"");
    EXPECT_THROW(platform::print::PrinterNames(), Exception);
    const auto answers = platform::print::CheckServerAnswers();
    ASSERT_FALSE(answers);
    EXPECT_EQ(answers.GetError().code, platform::errors::kPrinterUnreachable);
    // The error text carries the socket path and the "(no connection)" reason.
    EXPECT_EQ(answers.GetError().text, "The print server is not reachable: " + (dir.Path() / "no-such.sock").string() +
                                           " (no connection)");
}

// A print server that takes the connection and never answers makes every question wait for the
// client's time-out. Stored print actions that name their printer are read without asking it;
// one that names none still gets the default (here none, once the question has failed).
TEST(DefaultPrinter, StoredPrintActionsLoadWithoutAskingTheServer) {
    const tvtest::TempDir dir;
    const std::string path = (dir.Path() / "silent.sock").string();
    // The socket is bound and listening but never accepted or read, so a client connects and then
    // waits for its own time-out.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always ends it with a terminator.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 64), 0);
    const printtest::CupsServerOverride server(path);

    std::wstring text = L"<actions>";
    // Ten pairs give twenty actions; indexes 18 and 19 are the last pair, from i = 9.
    for (int i = 0; i < 10; ++i) {
        text += L"<printbody><printername>Office " + std::to_wstring(i) +
                L"</printername><copies>2</copies></printbody><printattachments><printername>Desk</printername>"
                L"</printattachments>";
    }
    text += L"</actions>";
    const auto start = std::chrono::steady_clock::now();
    const auto list = actions_test::Read(text);
    // Any question to the silent server would wait for the client time-out, so finishing under a
    // second shows none was asked.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(list->GetCount(), 20);
    EXPECT_EQ(list->GetAt(18)->GetName(true), L"Print Body (Office 9)");
    EXPECT_EQ(list->GetAt(19)->GetName(true), L"Print Attachments (Desk)");
    ::close(listener);

    // This print body names no printer, so the default is looked up; the lookup fails and the
    // caption shows empty parentheses.
    const auto unnamed = actions_test::Read(L"<actions><printbody><copies>2</copies></printbody></actions>");
    EXPECT_EQ(unnamed->GetAt(0)->GetName(true), L"Print Body ()");
}
