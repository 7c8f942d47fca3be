#pragma once
// Helpers for tests that run the printing programs for real and read what the test CUPS server
// (scripts/peers/cups.sh) captured: running a program, finding a captured job, reading a PDF.
#include "support/TestEnvironment.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace printtest {

struct RunResult {
    int exitCode = -1;  // -1 when the program did not end by itself
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs a program with arguments (no shell) and collects its exit code and output; a program still
// running after `limit` is killed.
inline RunResult RunProgram(const std::vector<std::string>& arguments,
                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    tvtest::TempDir dir;
    const auto outFile = dir.Path() / "out";
    const auto errFile = dir.Path() / "err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) {
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    RunResult result;
    if (pid < 0) {
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                result.exitCode = WEXITSTATUS(status);
            }
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.out = ReadFile(outFile);
    result.err = ReadFile(errFile);
    return result;
}

// A text no other test run uses, to recognise this test's job among those of parallel tests.
inline std::string UniqueToken() {
    std::random_device device;
    std::ostringstream token;
    token << "T" << getpid() << "x" << std::hex << device() << device();
    return token.str();
}

struct CapturedJob {
    std::filesystem::path data;               // the bytes the printer got
    std::map<std::string, std::string> info;  // title, user, copies, options, content-type, ...
};

inline std::vector<CapturedJob> CapturedJobs() {
    std::vector<CapturedJob> jobs;
    const std::filesystem::path output = tvtest::PeerSetting("TAVREL_CUPS_OUTPUT");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(output, error)) {
        if (entry.path().extension() != ".data") {
            continue;
        }
        CapturedJob job{entry.path(), {}};
        std::istringstream info(ReadFile(std::filesystem::path(entry.path()).replace_extension(".info")));
        for (std::string line; std::getline(info, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                job.info[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Waits until a captured job satisfies the test; nothing when none did within the time. The test
// server prints one job of a queue at a time, so under parallel tests a job taken at once may wait
// behind the others' for a while before it is captured.
inline std::optional<CapturedJob> WaitForJob(const std::function<bool(const CapturedJob&)>& test,
                                             std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        for (const auto& job : CapturedJobs()) {
            if (test(job)) {
                return job;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// The text of one page of a PDF file (pdftotext), or of all pages when page is 0.
inline std::string PdfText(const std::filesystem::path& pdf, int page = 0) {
    std::vector<std::string> arguments{"/usr/bin/pdftotext"};
    if (page > 0) {
        arguments.insert(arguments.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    arguments.insert(arguments.end(), {pdf.string(), "-"});
    return RunProgram(arguments).out;
}

// One field of pdfinfo's report ("Pages", "Page size", "Title", ...), trimmed.
inline std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
    std::istringstream report(RunProgram({"/usr/bin/pdfinfo", pdf.string()}).out);
    for (std::string line; std::getline(report, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            const auto start = line.find_first_not_of(' ', field.size() + 1);
            return start == std::string::npos ? "" : line.substr(start);
        }
    }
    return {};
}

// The pictures a PDF file holds (`pdfimages -list`), as width x height in pixels, masks left out.
inline std::vector<std::string> PdfImageSizes(const std::filesystem::path& pdf) {
    std::istringstream report(RunProgram({"/usr/bin/pdfimages", "-list", pdf.string()}).out);
    std::vector<std::string> sizes;
    std::string line;
    std::getline(report, line);
    std::getline(report, line);  // the heading and its rule
    while (std::getline(report, line)) {
        std::istringstream fields(line);
        std::string page, number, type, width, height;
        if (fields >> page >> number >> type >> width >> height && type == "image") sizes.push_back(width + "x" + height);
    }
    return sizes;
}

// One word of a page as `pdftotext -bbox` places it, in points from the page's top-left corner.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words of one page (from 1), in reading order.
inline std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, int page) {
    const std::string html = RunProgram({"/usr/bin/pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                         std::to_string(page), pdf.string(), "-"})
                                 .out;
    std::vector<PdfWord> words;
    const auto number = [](const std::string& tag, const std::string& name) {
        const auto at = tag.find(name + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + name.size() + 2));
    };
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const auto close = html.find('>', at);
        const auto end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos) break;
        const std::string tag = html.substr(at, close - at);
        words.push_back({html.substr(close + 1, end - close - 1), number(tag, "xMin"), number(tag, "yMin"),
                         number(tag, "xMax"), number(tag, "yMax")});
    }
    return words;
}

// One page (from 1) of a PDF rendered by pdftoppm at `dpi`.
struct PdfImage {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, rows from the top
    struct Rgb {
        int r = -1, g = -1, b = -1;
    };
    Rgb At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        if (x < 0 || y < 0 || x >= width || y >= height || at + 2 >= rgb.size()) return {};
        return {static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                static_cast<unsigned char>(rgb[at + 2])};
    }
};

inline PdfImage RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    const std::string ppm = RunProgram({"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page),
                                        "-l", std::to_string(page), pdf.string()})
                                .out;
    std::istringstream in(ppm);
    std::string magic;
    int max = 0;
    PdfImage image;
    in >> magic >> image.width >> image.height >> max;
    in.get();
    if (magic != "P6" || !in) return {};
    image.rgb = ppm.substr(static_cast<std::size_t>(in.tellg()));
    return image;
}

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

}  // namespace printtest
