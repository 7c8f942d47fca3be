// pagespool: prints the pages of a TIFF file on a named printer with a print action's stored
// printer settings. Arguments: printer name, TIFF file, settings file (hexadecimal text). Exit code
// 0 when printed; otherwise non-zero with one line on the standard error.
#include "Failure.h"
#include "PageJob.h"
#include "StoredSettings.h"
#include "TiffPages.h"
#include "Watchdog.h"
#include "platform/print/FileJobTitle.h"

#include <filesystem>
#include <iostream>

namespace {

// The caller waits 30 seconds for us; end with a clear failure before that.
constexpr unsigned WatchdogSeconds = 25;

int PrintTiff(const std::string& printer, const std::filesystem::path& tiff,
              const std::filesystem::path& settings) {
    const auto options = pagespool::ReadSettingsFile(settings);
    pagespool::TiffPages pages(tiff);
    pagespool::PageJob job(printer, options);
    do {
        job.AddPage(pages.Read());
    } while (pages.Next());
    job.Print(platform::print::FileJobTitle(tiff.string()));
    return pagespool::Printed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pagespool printername tifffile settingsfile\n";
        return pagespool::WrongArguments;
    }
    pagespool::StartWatchdog(WatchdogSeconds);
    try {
        return PrintTiff(argv[1], argv[2], argv[3]);
    } catch (const pagespool::Failure& failure) {
        std::cerr << "pagespool: " << failure.what() << "\n";
        return failure.Code();
    } catch (const std::exception& error) {
        std::cerr << "pagespool: " << error.what() << "\n";
        return pagespool::PrintingFailed;
    }
}
