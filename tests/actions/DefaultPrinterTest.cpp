#include "common/ActionPrinter.h"
#include "common/Exception.h"
#include "platform/print/Printers.h"
#include "support/TestEnvironment.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Points the CUPS client at another server for one test, and back afterwards.
class CupsServerOverride {
public:
    explicit CupsServerOverride(const std::string& server) {
        if (const char* old = std::getenv("CUPS_SERVER")) previous_ = old;
        setenv("CUPS_SERVER", server.c_str(), 1);
        cupsSetServer(nullptr);  // forget the cached name, read the variable again
    }
    ~CupsServerOverride() {
        if (previous_) {
            setenv("CUPS_SERVER", previous_->c_str(), 1);
        } else {
            unsetenv("CUPS_SERVER");
        }
        cupsSetServer(nullptr);
    }
    CupsServerOverride(const CupsServerOverride&) = delete;
    CupsServerOverride& operator=(const CupsServerOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace

TEST(DefaultPrinter, IsTheDefaultQueueOfTheRealServer) {
    const CupsServerOverride server(tvtest::PeerSetting("CUPS_SERVER"));
    const std::string pdfQueue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");

    EXPECT_EQ(platform::print::DefaultPrinterName(), pdfQueue);
    EXPECT_EQ(GetDefaultPrinterName(), std::wstring(pdfQueue.begin(), pdfQueue.end()));

    const auto names = platform::print::PrinterNames();
    EXPECT_NE(std::find(names.begin(), names.end(), pdfQueue), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")), names.end());
}

TEST(DefaultPrinter, IsEmptyWhenNoServerAnswers) {
    const tvtest::TempDir dir;
    const CupsServerOverride server((dir.Path() / "no-such.sock").string());

    EXPECT_EQ(GetDefaultPrinterName(), L"");
    EXPECT_THROW(platform::print::PrinterNames(), Exception);
}
