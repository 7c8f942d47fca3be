/*
 * Rejects a control's trimmed text with a fixed message when it starts with two slashes of either
 * kind, or when it is an absolute path on a network file system. An empty or relative path passes.
 */
#include "manager/windows/NotNetworkPathValidator.h"

#include "common/Files.h"
#include "base/Strings.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "platform/fs/PathChecks.h"

namespace {
bool IsSlash(wchar_t c) { return c == L'/' || c == L'\\'; }
}  // namespace

NotNetworkPathValidator::NotNetworkPathValidator(int control, IValidationMessageHandler* handler)
    : Validator(control), handler_(handler) {}

bool NotNetworkPathValidator::Validate(QWidget* window) {
    const std::wstring path = Trim(ReadText(window));
    // Checked before the file system lookup: "\\host\share" fails here without a lookup.
    if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
        handler_->ShowMessage(L"Network paths (//server/share) aren't supported.");
        return false;
    }
    // A relative path means nothing to the service, which runs elsewhere; only absolute ones are
    // looked up.
    if (!path.empty() && path[0] == L'/' && platform::fs::IsOnNetworkFileSystem(PathFromWide(path))) {
        handler_->ShowMessage(L"Folders on a network file system aren't supported, use a local folder instead.");
        return false;
    }
    return true;
}
