#include "service/mail/SMTPException.h"

#include "service/mail/LibraryErrorText.h"

SMTPException::SMTPException(const platform::curl::Failure& failure, std::uint32_t line, std::wstring_view file) {
    code_ = failure.code;
    message_ = Located(LibraryErrorText(failure.text), line, file);
    kind_ = failure.kind;
}
