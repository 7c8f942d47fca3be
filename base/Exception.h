#pragma once
#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one error type of the system. Thrown by value, caught by reference at the edges.
class Exception {
public:
    static constexpr std::uint32_t kTextCode = 0x20000000;

    // Shown or logged unchanged.
    explicit Exception(std::wstring text);
    // The same with a code of its own: a failure retold with what failed, or a program's exit code.
    Exception(std::wstring text, std::uint32_t code);
    // "Error: <text> (<line> <file>)"
    Exception(const std::wstring& text, std::uint32_t line, std::wstring_view file);
    // System-error form: the system's text for an errno code (or the platform layer's own code).
    Exception(std::uint32_t code, std::uint32_t line, std::wstring_view file);
    // The system-error form with the platform layer's text, which names what failed:
    // "<error text> <code> (<line> <file>)"; the code's own text when the error has none. Takes the
    // error's kind.
    Exception(const platform::Error& error, std::uint32_t line, std::wstring_view file);
    // The same two forms with a C string for the file; a null file is an empty file name.
    Exception(const std::wstring& text, std::uint32_t line, const wchar_t* file);
    Exception(std::uint32_t code, std::uint32_t line, const wchar_t* file);
    // The system-error form for an errno value, of the kind FileFailureKind gives it.
    static Exception FromErrno(int code, std::uint32_t line, std::wstring_view file);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    virtual ~Exception();

    const std::wstring& GetMessage() const { return message_; }
    std::uint32_t GetCode() const { return code_; }
    // Where the failure lies; Work unless the code that knew the cause said otherwise.
    platform::FailureKind GetKind() const { return kind_; }
    Exception& SetKind(platform::FailureKind kind) {
        kind_ = kind;
        return *this;
    }

protected:
    // For the mail-library exceptions, which fill text and code themselves.
    Exception();
    // "Error: <text> (<line> <file>)", the text of the located form.
    static std::wstring Located(const std::wstring& text, std::uint32_t line, std::wstring_view file);
    std::wstring message_;
    std::uint32_t code_ = kTextCode;
    platform::FailureKind kind_ = platform::FailureKind::Work;
};

// The part of a path after its last backslash; the whole path without one; empty for null.
std::wstring FileNameFromPath(const wchar_t* path);
std::wstring FileNameFromPath(std::wstring_view path);

namespace tv {
// Base name of a source file without folder and extension, as exception texts carry it.
constexpr std::string_view SourceBaseName(std::string_view path) {
    if (const auto slash = path.find_last_of("/\\"); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (const auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}

// A source's base name as wide text made by the compiler: TV_HERE sits on paths run for every
// node of a parse (type tests of the tree), where building the name at run time cost more than
// the test itself.
template <std::size_t N>
struct SourceNameText {
    wchar_t text[N] = {};
    std::size_t size = 0;
    constexpr std::wstring_view View() const { return {text, size}; }
};
template <std::size_t N>
consteval SourceNameText<N> MakeSourceName(const char (&path)[N]) {
    SourceNameText<N> name;
    for (const char c : SourceBaseName(std::string_view(path, N - 1))) name.text[name.size++] = static_cast<wchar_t>(c);
    return name;
}
}  // namespace tv

// Line and file of the calling source, for the line-and-file exception forms.
#define TV_HERE                                                               \
    static_cast<std::uint32_t>(__LINE__), ([] {                               \
        static constexpr auto tvSourceName = ::tv::MakeSourceName(__FILE__);  \
        return tvSourceName.View();                                           \
    }())

// Throws the system-error form for the current errno.
#define TV_THROW_ERRNO() throw ::Exception::FromErrno(errno, TV_HERE)
