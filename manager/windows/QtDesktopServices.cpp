/*
 * Implements the desktop services with Qt: modal message boxes, file dialogs, a lazily made help
 * window and opening of folders or addresses. Each dialog is a local object run with exec, so
 * every call blocks until the user answers. Answers come back as the framework's command codes or
 * as an optional path, with nothing meaning cancelled.
 */
#include "manager/windows/QtDesktopServices.h"

#include "manager/windows/Commands.h"
#include "manager/windows/ExecutableFilesFilter.h"
#include "manager/windows/HelpWindow.h"
#include "manager/windows/QtText.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

QtDesktopServices::QtDesktopServices() = default;

// The QPointer is null when the help window has already been deleted, and deleting null does
// nothing.
QtDesktopServices::~QtDesktopServices() { delete help_.data(); }

// Only the YesNo layout gives a choice. A YesNo box returns IDYES for Yes and IDNO for any other
// ending, the close button included. Every other layout returns IDOK however the box was closed.
int QtDesktopServices::MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                                  Buttons buttons, Icon icon) {
    QMessageBox box(owner);
    // A box without a caption of its own carries the desktop's word for it.
    box.setWindowTitle(caption.empty() ? QStringLiteral("Error") : ToQt(caption));
    box.setText(ToQt(text));
    box.setTextFormat(Qt::PlainText);
    // A path or an error can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    if (buttons == Buttons::YesNo) return answer == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

namespace {

// Builds a Qt name filter from the dialog's name and its semicolon-separated patterns. For
// example, "Logs" with "*.txt;*.log" becomes "Logs (*.txt *.log)". An empty filter name gives no
// filter at all.
QString NameFilter(const DesktopServices::FileDialog& dialog) {
    if (dialog.filterName.empty()) return {};
    QString patterns = ToQt(dialog.filterPattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return ToQt(dialog.filterName) + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")");
}

}  // namespace

std::optional<std::wstring> QtDesktopServices::GetOpenFileName(QWidget* owner, const FileDialog& dialog) {
    QFileDialog box(owner, ToQt(dialog.title), ToQt(dialog.initialName), NameFilter(dialog));
    box.setFileMode(QFileDialog::ExistingFile);
    if (dialog.executablesOnly) {
        // A desktop's own dialog would not take the filter.
        box.setOption(QFileDialog::DontUseNativeDialog);
        // The proxy model is a child of the dialog and goes with it.
        box.setProxyModel(new ExecutableFilesFilter(&box));
    }
    // A cancelled dialog or an empty selection gives nothing; otherwise the first selected file is
    // returned.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return FromQt(box.selectedFiles().front());
}

std::optional<std::wstring> QtDesktopServices::GetSaveFileName(QWidget* owner, const FileDialog& dialog) {
    // The initial name is selected rather than passed as the directory, so it appears as the file
    // name to save. Qt adds the default suffix when the typed name has none.
    QFileDialog box(owner, ToQt(dialog.title), QString(), NameFilter(dialog));
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setDefaultSuffix(ToQt(dialog.defaultExtension));
    box.selectFile(ToQt(dialog.initialName));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return FromQt(box.selectedFiles().front());
}

// The owner is not used, so the help window stays unparented and outlives any dialog that asked
// for it.
void QtDesktopServices::ShowHelp(QWidget*, int topic, const std::wstring& page) {
    if (!help_) help_ = new HelpWindow();
    help_->ShowPage(topic, page);
}

platform::Result<void> QtDesktopServices::Open(const std::wstring& folderOrUrl) {
    const QString target = ToQt(folderOrUrl);
    // A text beginning with a slash is an absolute local path; anything else is parsed as an
    // address as it stands.
    const QUrl url = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target) : QUrl(target);
    if (QDesktopServices::openUrl(url)) return {};
    // Qt tells why on standard error only. It hands folders and addresses to xdg-open, or to the
    // desktop's own program where that is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        // ENOENT means the opener itself is missing, while ECHILD below means it exists but
        // opening still failed.
        return platform::Error{ENOENT, "no program that opens folders and web pages is installed on this desktop "
                                       "(xdg-open, of the package xdg-utils, was not found)"};
    }
    return platform::Error{ECHILD, "the desktop's opener (xdg-open) could not be started"};
}
