#include "common/Log.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "common/NamedPipe.h"
#include "base/Strings.h"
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

// The value in decimal as printf's "%0<width>d" writes it: zeros after the sign up to the width.
void AppendNumber(std::wstring& line, long long value, std::size_t width) {
    wchar_t digits[24];
    std::size_t count = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) line += L'-';
    for (std::size_t used = count + (negative ? 1 : 0); used < width; ++used) line += L'0';
    while (count > 0) line += digits[--count];
}

}  // namespace

Log& Log::Instance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        g_instance.reset(new Log());
    }
    return *g_instance;
}

void Log::Write(std::wstring_view text) noexcept {
    try {
        Instance().SendMsg(text);
        return;
    } catch (...) {
    }
    try {
        std::string line = ToNarrow(FormatLine(0, LocalNow(), text), CP_UTF8);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    } catch (...) {
        // Nothing is left to tell.
    }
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
    // A caller's own line end is dropped; any other break becomes a space, so that text taken from
    // mail (a folded header, a file name) can never start a line of its own.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
    const std::size_t left = text.size() > kMaxTextLength ? text.size() - kMaxTextLength : 0;
    text = text.substr(0, kMaxTextLength);
    std::wstring line;
    line.reserve(text.size() + 80);
    // "%d %04d-%02d-%02d %02d:%02d:%02d ", written directly: swprintf was a third of a line's cost.
    AppendNumber(line, buildNumber, 0);
    line += L' ';
    AppendNumber(line, t.tm_year + 1900LL, 4);
    line += L'-';
    AppendNumber(line, t.tm_mon + 1LL, 2);
    line += L'-';
    AppendNumber(line, t.tm_mday, 2);
    line += L' ';
    AppendNumber(line, t.tm_hour, 2);
    line += L':';
    AppendNumber(line, t.tm_min, 2);
    line += L':';
    AppendNumber(line, t.tm_sec, 2);
    line += L' ';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreaking(text[i])) continue;
        line.append(text.substr(run, i - run)).append(1, L' ');
        run = i + 1;
    }
    line.append(text.substr(run));
    if (left > 0) line += L" [cut, " + std::to_wstring(left) + L" more characters]";
    return line;
}

void Log::SendMsg(const wchar_t* text) { SendMsg(std::wstring_view(text ? text : L"")); }

void Log::SendMsg(std::wstring_view text) {
    std::lock_guard lock(mutex_);
    bool failed = false;
    // One buffer for the file's line and standard output's.
    std::string narrow;
    std::size_t length = 0;
    try {
        const std::wstring line = FormatLine(buildNumber_, clock_(), text);
        narrow = ToNarrow(line, CP_UTF8);
        length = narrow.size();
        try {
            if (pipe_) pipe_->Send(line);
        } catch (...) {
            failed = true;
        }
        narrow += "\r\n";
        AppendToFile(narrow);
    } catch (...) {
        failed = true;
    }
    try {
        if (length > 0) {
            narrow.resize(length);
            narrow += '\n';
            if (std::fwrite(narrow.data(), 1, narrow.size(), stdout) != narrow.size()) failed = true;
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
