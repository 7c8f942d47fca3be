#include "manager/windows/Clipboard.h"

#include "base/Exception.h"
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
    if (!clipboard_) throw Exception(static_cast<std::uint32_t>(ENXIO), 9, L"clipboard");
}

void Clipboard::SetText(const std::wstring& text) { clipboard_->setText(ToQt(text), QClipboard::Clipboard); }
