// pagespool run as a program: a TIFF file printed through the test CUPS server with stored
// printer settings, and clean failures.
#include "../docspool/PrintTestSupport.h"
#include "TiffFixture.h"
#include "common/PrinterDevMode.h"

#include <gtest/gtest.h>

namespace {

using printtest::RunProgram;

std::string Pagespool() {
    return tvtest::BinaryPath("pagespool").string();
}

// The colour in the middle of a page of a PDF, rendered small.
printtest::PdfImage::Rgb CentreColour(const std::filesystem::path& pdf, int page) {
    const auto image = printtest::RenderPdfPage(pdf, page, 10);
    return image.At(image.width / 2, image.height / 2);
}

class PagespoolTest : public ::testing::Test {
protected:
    tvtest::TempDir dir;
    std::filesystem::path File(const std::string& name) const { return dir.Path() / name; }

    // The settings file the service writes: the stored settings' text form, one byte a character.
    std::filesystem::path SettingsFile(const std::vector<PrinterDevMode::Option>& options) const {
        const std::wstring hex = PrinterDevMode::FromCupsOptions(options).WriteHex();
        const auto file = File("settings-" + std::to_string(options.size()));
        printtest::WriteBytes(file, std::string(hex.begin(), hex.end()));
        return file;
    }

    std::optional<printtest::CapturedJob> JobTitled(const std::string& title) const {
        return printtest::WaitForJob(
            [&](const printtest::CapturedJob& job) { return job.info.at("title") == title; });
    }
};

TEST_F(PagespoolTest, PrintsEveryPageOnTheStoredPaper) {
    const std::string name = printtest::UniqueToken() + ".tif";
    printtest::WriteTiff(File(name), {{200, 300, 255, 0, 0}, {300, 200, 0, 0, 255}});
    const auto settings = SettingsFile({{"media", "iso_a5_148x210mm"}});

    const auto result = RunProgram({Pagespool(), tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"),
                             File(name).string(), settings.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");  // nothing to complain about, no leak either

    const auto job = JobTitled(name);
    ASSERT_TRUE(job) << "no captured job titled " << name;
    EXPECT_NE(job->info.at("options").find("media=iso_a5_148x210mm"), std::string::npos)
        << job->info.at("options");
    EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "2");
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "420 x 595");
    const auto first = CentreColour(job->data, 1);
    const auto second = CentreColour(job->data, 2);
    EXPECT_TRUE(first.r > 200 && first.g < 50 && first.b < 50) << first.r << " " << first.g << " " << first.b;
    EXPECT_TRUE(second.r < 50 && second.g < 50 && second.b > 200) << second.r << " " << second.g << " " << second.b;
}

TEST_F(PagespoolTest, WithoutStoredSettingsThePrinterDefaultsApply) {
    const auto empty = SettingsFile({});
    ASSERT_EQ(std::filesystem::file_size(empty), 0u);
    // A device record from an older install (no settings of ours) means the defaults too.
    const auto old = File("old-device-record");
    printtest::WriteBytes(old, "4d 00 69 00 63 00 72 00 6f 00 00 00 01 04 00 06 dc 00 00 00");

    for (const auto& settings : {empty, old}) {
        const std::string name = printtest::UniqueToken() + ".tiff";
        printtest::WriteTiff(File(name), {{100, 100, 0, 128, 0}});
        const auto result = RunProgram({Pagespool(), tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"),
                                        File(name).string(), settings.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto job = JobTitled(name);
        ASSERT_TRUE(job) << settings;
        EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "1");
        EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842");  // A4
        EXPECT_EQ(job->info.at("options").find("media="), std::string::npos) << job->info.at("options");
    }
}

// The dark pixels' bounding box on a page rendered at 72 dpi, in points from the top-left corner.
struct Box {
    int xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
Box DarkBox(const std::filesystem::path& pdf) {
    const auto image = printtest::RenderPdfPage(pdf, 1, 72);
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto pixel = image.At(x, y);
            if (pixel.r > 80 || pixel.g > 80 || pixel.b > 80) continue;
            if (box.xMin < 0 || x < box.xMin) box.xMin = x;
            if (box.yMin < 0 || y < box.yMin) box.yMin = y;
            box.xMax = std::max(box.xMax, x + 1);
            box.yMax = std::max(box.yMax, y + 1);
        }
    }
    return box;
}

// The page is laid out on the queue's own paper (A4 with a border of about 5 mm: in 0.01 mm 504
// at the top, 500 at the bottom and left, 490 at the right) as the body of a message would be: the
// image fills the printable area. Landscape is laid out by pagespool itself, like the body: the
// long page goes onto the sheet turned a quarter counter-clockwise, so that its top-left corner,
// where the mark is, lies at the sheet's bottom-left and the page reads upright.
TEST_F(PagespoolTest, PagesLieOnTheQueuesPaperAndReadUpright) {
    constexpr double kBorder = 500 * 72.0 / 2540;
    const struct {
        const char* what;
        std::vector<PrinterDevMode::Option> settings;
        printtest::TiffPageSpec page;
        double xMin, yMin, xMax, yMax;  // where the mark lands, in points; -1 where it is not measured
    } cases[] = {
        // 20000 x 28286 of the 20000 x 28700 area, centred: 207 below the border.
        {"portrait, the printer's defaults", {}, {210, 297, 255, 255, 255, 100, 30}, kBorder,
         (504 + 207) * 72.0 / 2540, kBorder + 30 * 20000 / 210.0 * 72 / 2540, -1},
        {"landscape", {{"orientation-requested", "4"}}, {297, 210, 255, 255, 255, 100, 30}, kBorder, -1,
         kBorder + 30 * 20000 / 210.0 * 72 / 2540, 842 - (500 + 207) * 72.0 / 2540},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = printtest::UniqueToken() + ".tif";
        printtest::WriteTiff(File(name), {c.page});
        const auto result = RunProgram({Pagespool(), tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"),
                                        File(name).string(), SettingsFile(c.settings).string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto job = JobTitled(name);
        ASSERT_TRUE(job);
        EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842");
        EXPECT_EQ(job->info.at("options").find("orientation-requested"), std::string::npos) << "the page is turned already";
        const Box mark = DarkBox(job->data);
        EXPECT_NEAR(mark.xMin, c.xMin, 1.5);
        if (c.yMin >= 0) {
            EXPECT_NEAR(mark.yMin, c.yMin, 1.5);
        }
        EXPECT_NEAR(mark.xMax, c.xMax, 1.5);
        if (c.yMax >= 0) {
            EXPECT_NEAR(mark.yMax, c.yMax, 1.5);
        }
    }
}

TEST_F(PagespoolTest, FailsCleanlyWithoutPrinting) {
    const std::string token = printtest::UniqueToken();
    const auto good = File(token + "-good.tif");
    printtest::WriteTiff(good, {{50, 50, 0, 0, 0}, {50, 50, 0, 0, 0}});
    const std::string bytes = printtest::ReadFile(good);
    const auto corrupt = File(token + "-corrupt.tif");
    printtest::WriteBytes(corrupt, std::string("II*") + '\0' + "garbage that is no image directory");
    const auto truncated = File(token + "-truncated.tif");
    printtest::WriteBytes(truncated, bytes.substr(0, bytes.size() * 3 / 4));
    // A page that claims 100000 x 100000 pixels.
    std::string giant = printtest::MakeTiff({{1, 1, 0, 0, 0}});
    for (const size_t field : {18u, 30u}) {  // the values of the width and height entries
        giant[field] = static_cast<char>(0xa0), giant[field + 1] = static_cast<char>(0x86);
        giant[field + 2] = 0x01, giant[field + 3] = 0;
    }
    const auto oversized = File(token + "-oversized.tif");
    printtest::WriteBytes(oversized, giant);
    const auto text = File(token + "-text.tif");
    printtest::WriteBytes(text, "just some text\n");
    const auto settings = SettingsFile({{"media", "iso_a4_210x297mm"}});
    const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"missing file", {queue, File("missing.tif").string(), settings.string()}},
        {"corrupt file", {queue, corrupt.string(), settings.string()}},
        {"truncated file", {queue, truncated.string(), settings.string()}},
        {"not a TIFF", {queue, text.string(), settings.string()}},
        {"oversized page", {queue, oversized.string(), settings.string()}},
        {"unknown printer", {"no-such-printer", good.string(), settings.string()}},
        {"refusing printer", {tvtest::PeerSetting("TAVREL_CUPS_REJECT_QUEUE"), good.string(), settings.string()}},
        {"missing settings", {queue, good.string(), File("missing-settings").string()}},
        {"too few arguments", {queue, good.string()}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{Pagespool()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = RunProgram(arguments);
        EXPECT_GT(result.exitCode, 0) << c.what;
        EXPECT_FALSE(result.err.empty()) << c.what;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what << ": " << result.err;
    }
    // None of them left a job behind.
    const auto job = printtest::WaitForJob(
        [&](const printtest::CapturedJob& job) { return job.info.at("title").find(token) != std::string::npos; },
        std::chrono::seconds(2));
    EXPECT_FALSE(job) << job->info.at("title");
}

}  // namespace
