#include "common/Log.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "common/NamedPipe.h"
#include "common/Strings.h"
#include "common/VersionInfo.h"
#include "platform/fs/AppendingFile.h"
#include "platform/paths/Root.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<Log> g_instance;

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A character that would break the line in the file, the pipe or a terminal.
bool IsLineBreaking(wchar_t c) {
    return (c < 0x20 && c != L'\t') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

Log& Log::Instance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        g_instance.reset(new Log());
    }
    return *g_instance;
}

void Log::EnablePipeServer() { Instance().StartPipe(); }

Log::Log() : buildNumber_(VersionInfo(GetModuleFilePath()).GetBuildNumber()), clock_(LocalNow) {}

Log::~Log() = default;

void Log::StartPipe() {
    std::lock_guard lock(mutex_);
    if (!pipe_) pipe_ = std::make_unique<NamedPipe>();
}

void Log::SetClock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock ? std::move(clock) : Clock(LocalNow);
}

std::wstring Log::FormatLine(std::int32_t buildNumber, const std::tm& t, std::wstring_view text) {
    wchar_t stamp[64];
    std::swprintf(stamp, sizeof(stamp) / sizeof(stamp[0]), L"%d %04d-%02d-%02d %02d:%02d:%02d ", buildNumber,
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    // A caller's own line end is dropped; any other break becomes a space, so that text taken from
    // mail (a folded header, a file name) can never start a line of its own.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
    const std::size_t left = text.size() > kMaxTextLength ? text.size() - kMaxTextLength : 0;
    text = text.substr(0, kMaxTextLength);
    std::wstring line(stamp);
    line.reserve(line.size() + text.size() + 48);
    for (wchar_t c : text) line += IsLineBreaking(c) ? L' ' : c;
    if (left > 0) line += L" [cut, " + std::to_wstring(left) + L" more characters]";
    return line;
}

void Log::SendMsg(const wchar_t* text) { SendMsg(std::wstring_view(text ? text : L"")); }

void Log::SendMsg(std::wstring_view text) {
    std::lock_guard lock(mutex_);
    bool failed = false;
    std::string narrow;
    try {
        const std::wstring line = FormatLine(buildNumber_, clock_(), text);
        narrow = ToNarrow(line, CP_UTF8);
        try {
            if (pipe_) pipe_->Send(line);
        } catch (...) {
            failed = true;
        }
        AppendToFile(narrow + "\r\n");
    } catch (...) {
        failed = true;
    }
    try {
        if (!narrow.empty()) {
            const std::string out = narrow + "\n";
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) failed = true;
        }
        if (failed) std::fputs("Unknown exception in Log::SendMsg\n", stdout);
        std::fflush(stdout);
    } catch (...) {
        // Nothing is left to tell.
    }
}

void Log::AppendToFile(const std::string& line) {
    if (!file_) file_ = std::make_unique<platform::fs::AppendingFile>();
    // Finding the data folder looks at the disk twice: the path is kept while the root stays,
    // and found again (the folder made anew) when the folder has gone.
    const std::filesystem::path root = platform::paths::Root();
    if (path_.empty() || root != pathRoot_) {
        path_ = PathFromWide(GetLogPath());
        pathRoot_ = root;
    }
    auto appended = file_->Append(path_, line, 0640, kMaxFileSize);
    if (!appended && appended.GetError().code == ENOENT) {
        path_ = PathFromWide(GetLogPath());
        appended = file_->Append(path_, line, 0640, kMaxFileSize);
    }
    if (!appended) throw Exception(appended.GetError().code, TV_HERE);
}

void Log::ConnectClient() {
    std::lock_guard lock(mutex_);
    if (pipe_) pipe_->Connect();
}
