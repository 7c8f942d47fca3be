/*
 * Builds the texts of the mail-session exceptions from the calling thread's last error in the mail
 * layer, with the source line and file name added.
 */
#include "service/MailExceptions.h"

#include "common/Strings.h"
#include "platform/mail/MailError.h"

#include <string>

namespace {

// The layer's text for the thread's last error, at most 259 characters as the log shows it.
std::wstring LastErrorText() {
    const auto& error = platform::mail::LastError();
    // The text stored with the error is preferred; the generic text for the code is used only when
    // none is stored.
    std::string text = error.text.empty() ? platform::mail::ErrorText(error.code) : error.text;
    std::wstring wide = ToWide(text, CP_UTF8);
    // Cut to 259 characters after the conversion to wide characters.
    if (wide.size() > 259) wide.resize(259);
    return wide;
}

std::wstring Where(std::uint32_t line, std::wstring_view file) {
    return L" (" + std::to_wstring(line) + L" " + FileNameFromPath(file) + L")";
}

}  // namespace

PopException::PopException(std::uint32_t line, std::wstring_view file) {
    // The code is taken separately from the text, so callers can still test it after the text has
    // been cut.
    code_ = platform::mail::LastError().code;
    message_ = L"Error: " + LastErrorText() + Where(line, file);
}

ImapException::ImapException(std::uint32_t line, std::wstring_view file) {
    code_ = platform::mail::LastError().code;
    message_ = L"Error: " + std::to_wstring(code_) + L" " + LastErrorText() + Where(line, file);
}
