#include "base/Exception.h"

#include "base/Strings.h"
#include "base/SystemErrorText.h"

#include <utility>

Exception::Exception() = default;

// The code stays kTextCode, the header's default for code_.
Exception::Exception(std::wstring text) : message_(std::move(text)) {}

Exception::Exception(std::wstring text, std::uint32_t code) : message_(std::move(text)), code_(code) {}

Exception::Exception(const std::wstring& text, std::uint32_t line, std::wstring_view file)
    : message_(Located(text, line, file)) {}

std::wstring Exception::Located(const std::wstring& text, std::uint32_t line, std::wstring_view file) {
    return L"Error: " + text + L" (" + std::to_wstring(line) + L" " + FileNameFromPath(file) + L")";
}

Exception::Exception(std::uint32_t code, std::uint32_t line, std::wstring_view file) : code_(code) {
    const std::wstring where = L" (" + std::to_wstring(line) + L" " + FileNameFromPath(file) + L")";
    if (auto text = platform::errors::SystemErrorText(code)) {
        message_ = *text + L" " + std::to_wstring(code) + where;
    } else {
        message_ = L"Error: " + std::to_wstring(code) + where;
    }
}

Exception::Exception(const platform::Error& error, std::uint32_t line, std::wstring_view file)
    : code_(error.code), kind_(error.kind) {
    if (error.text.empty()) {
        *this = Exception(error.code, line, file);
        // The assignment copied the code form's kind, Work, over the error's kind, so the error's
        // kind is set again.
        kind_ = error.kind;
        return;
    }
    message_ = ToWide(error.text, CP_UTF8) + L" " + std::to_wstring(error.code) + L" (" + std::to_wstring(line) + L" " +
               FileNameFromPath(file) + L")";
}

Exception Exception::FromErrno(int code, std::uint32_t line, std::wstring_view file) {
    Exception error(static_cast<std::uint32_t>(code), line, file);
    // Environment for ENOSPC, EDQUOT, EROFS and EACCES; Work for any other value.
    error.kind_ = platform::FileFailureKind(code);
    return error;
}

Exception::Exception(const std::wstring& text, std::uint32_t line, const wchar_t* file)
    : Exception(text, line, file ? std::wstring_view(file) : std::wstring_view()) {}

Exception::Exception(std::uint32_t code, std::uint32_t line, const wchar_t* file)
    : Exception(code, line, file ? std::wstring_view(file) : std::wstring_view()) {}

Exception::~Exception() = default;

std::wstring FileNameFromPath(std::wstring_view path) {
    // Only a backslash splits: "src\\Exception.cpp" gives "Exception.cpp", while a path with only
    // forward slashes is kept whole.
    const auto slash = path.rfind(L'\\');
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring FileNameFromPath(const wchar_t* path) {
    return path ? FileNameFromPath(std::wstring_view(path)) : std::wstring();
}
