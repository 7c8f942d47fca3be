/*
 * Builds a MIME failure from the library's code: the library's text for it, cut and located by
 * line and file, keeping the code.
 */
#include "service/mail/MIMEException.h"

#include "platform/mime/MimeMessage.h"
#include "service/mail/LibraryErrorText.h"

MIMEException::MIMEException(std::uint32_t code, std::uint32_t line, std::wstring_view file) {
    code_ = code;
    message_ = Located(LibraryErrorText(platform::mime::GetErrorText(code)), line, file);
}
