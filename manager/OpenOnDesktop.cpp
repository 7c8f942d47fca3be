/*
 * Asks the desktop to open a target; when that fails, a warning box over the owner gives the
 * failure and the target as text.
 */
#include "manager/OpenOnDesktop.h"

#include "base/Strings.h"
#include "manager/windows/DescribeFailure.h"
#include "manager/windows/DesktopServices.h"

void OpenOnDesktop(QWidget* owner, const std::wstring& what, const std::wstring& target) {
    const auto opened = Desktop().Open(target);
    if (opened) return;
    // A target starting with "/" is called a path, and anything else, the empty target included,
    // an address.
    const bool folder = !target.empty() && target.front() == L'/';
    const std::string failure = DescribeFailure(what + L" cannot be opened", opened.GetError()).text;
    Desktop().MessageBox(owner,
                         ToWide(failure, CP_UTF8) + L".\n\nTo open it another way, its " +
                             (folder ? L"path" : L"address") + L" is:\n" + target,
                         L"Tavrel", DesktopServices::Buttons::Ok, DesktopServices::Icon::Exclamation);
}
