#include "service/mail/MailExceptions.h"

#include "base/Strings.h"
#include "platform/mail/MailError.h"

#include <string>

namespace {

// The layer's text for the error, at most 259 characters as the log shows it.
std::wstring ErrorText(const platform::Error& error) {
    // An error that carries no text of its own falls back to the layer's text for its code.
    std::string text = error.text.empty() ? platform::mail::ErrorText(error.code) : error.text;
    std::wstring wide = ToWide(text, CP_UTF8);
    if (wide.size() > 259) wide.resize(259);
    return wide;
}

std::wstring Where(std::uint32_t line, std::wstring_view file) {
    return L" (" + std::to_wstring(line) + L" " + FileNameFromPath(file) + L")";
}

}  // namespace

PopException::PopException(const platform::Error& error, std::uint32_t line, std::wstring_view file) {
    code_ = error.code;
    message_ = L"Error: " + ErrorText(error) + Where(line, file);
}

ImapException::ImapException(const platform::Error& error, std::uint32_t line, std::wstring_view file) {
    code_ = error.code;
    message_ = L"Error: " + std::to_wstring(code_) + L" " + ErrorText(error) + Where(line, file);
}
