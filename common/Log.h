#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class NamedPipe;
namespace platform::fs {
class AppendingFile;
}

// The one log of a program. Every line is stamped with the build number and the local time,
// sent to the status pipe's client (only in the program that serves the pipe), appended to
// "log.txt" in the data folder and written to the standard output.
class Log {
public:
    // Local time of a line's stamp; the clock is replaceable so tests can fix the time.
    using Clock = std::function<std::tm()>;

    static constexpr std::uintmax_t kMaxFileSize = 1'000'000;
    // The most characters of a caller's text in one line; a longer text is cut and marked, so that
    // one line (a huge header of a message) cannot push the file over its limit by itself.
    static constexpr std::size_t kMaxTextLength = 2'000;

    // The program's log, created on the first call. Throws when it cannot be created; a later
    // call tries again.
    static Log& Instance();
    // Instance().SendMsg, for work that a failing log must not end (an account's check): never
    // throws, and when the log cannot be created the line still goes to the standard output.
    static void Write(std::wstring_view text) noexcept;

    // Makes this program the server of the status pipe. Only the service calls it, once, after its
    // single-instance mutex was created (a second instance must not fail on the pipe the first one
    // serves) and before its run loop; every other program logs to the file and standard output
    // only, so no second server end of the pipe ever exists. Throws the system-error Exception when
    // the pipe cannot be made (EADDRINUSE: another program serves it); the log then goes on
    // without the pipe, and a later call tries again.
    static void EnablePipeServer();

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    // Stamps and distributes one line. Never throws. A failing destination does not keep the line
    // from the others: the standard output (the journal) gets it also when the file cannot.
    void SendMsg(const wchar_t* text);
    void SendMsg(std::wstring_view text);
    void SendMsg(const std::wstring& text) { SendMsg(std::wstring_view(text)); }

    // Lets go of a pipe client that has gone and readies the pipe for the next one.
    void ConnectClient();

    // The stamped line: "<build> YYYY-MM-DD hh:mm:ss <text>", control characters in the text
    // (a zero included) replaced so that one call makes one line, and a text longer than
    // kMaxTextLength cut there and marked " [cut, <n> more characters]".
    static std::wstring FormatLine(std::int32_t buildNumber, const std::tm& localTime,
                                   std::wstring_view text);

    void SetClock(Clock clock);

private:
    Log();
    void StartPipe();
    void AppendToFile(const std::string& line);

    std::mutex mutex_;
    std::unique_ptr<NamedPipe> pipe_;
    // Kept open between lines; reopened when the file was removed or replaced.
    std::unique_ptr<platform::fs::AppendingFile> file_;
    // The file's path and the platform root it was worked out under.
    std::filesystem::path path_;
    std::filesystem::path pathRoot_;
    std::int32_t buildNumber_ = 0;
    Clock clock_;
};
