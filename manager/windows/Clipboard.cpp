/*
 * Wraps the application's QClipboard for one exchange. The constructor fails with an ENXIO system
 * error when the process has no graphical application, and SetText writes to the main clipboard.
 */
#include "manager/windows/Clipboard.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "manager/windows/DescribeFailure.h"
#include "manager/windows/QtText.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cerrno>

namespace {

// Only a graphical application has a clipboard.
QClipboard* OpenClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

Clipboard::Clipboard() : clipboard_(OpenClipboard()) {
    if (!clipboard_) {
        throw Exception(DescribeFailure(L"The clipboard cannot be used", platform::SystemError(ENXIO)), 9, L"clipboard");
    }
}

void Clipboard::SetText(const std::wstring& text) { clipboard_->setText(ToQt(text), QClipboard::Clipboard); }
