/*
 * Shortens library error text to at most 259 characters, converting UTF-8 input to wide text
 * first.
 */
#include "service/mail/LibraryErrorText.h"

#include "base/Strings.h"

namespace {
constexpr std::size_t kMaxLength = 259;
}

std::wstring LibraryErrorText(std::wstring text) {
    if (text.size() > kMaxLength) text.resize(kMaxLength);
    return text;
}

std::wstring LibraryErrorText(std::string_view utf8) { return LibraryErrorText(ToWide(utf8, CP_UTF8)); }
