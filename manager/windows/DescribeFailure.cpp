#include "manager/windows/DescribeFailure.h"

#include "base/Strings.h"
#include "base/SystemErrorText.h"

platform::Error DescribeFailure(const std::wstring& what, const platform::Error& error) {
    std::wstring reason = platform::ReasonText(error);
    // A sentence of its own would end in the middle of the new one.
    while (!reason.empty() && (reason.back() == L'.' || reason.back() == L' ')) reason.pop_back();
    return platform::Error{error.code, ToNarrow(what + L": " + reason, CP_UTF8)};
}
