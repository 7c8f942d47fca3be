/*
 * Shows the about box. Its layout is registered once as a template. At initialisation the window
 * loses its frame and gets a white background, and the version label is filled from the program
 * file's version. Painting adds a one-pixel frame, and a left-button release anywhere closes the
 * dialog.
 */
#include "manager/AboutDialog.h"

#include "common/Files.h"
#include "common/VersionInfo.h"
#include "manager/Icons.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/QtText.h"
#include "manager/windows/TemplateBuilder.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

void RegisterAboutDialogTemplate() {
    // Registration happens once; later dialogs reuse the template.
    if (DialogTemplates::IsRegistered(AboutDialog::kTemplate)) return;
    DialogTemplates::Register(AboutDialog::kTemplate, [](TemplateBuilder& b) {
        b.Label(L"", 0, AboutDialog::kPicture)->setPixmap(LoadBitmap(124));
        b.Label(L"Tavrel 2, made by Kestrane");
        b.Label(L"Prints the mail that arrives in your accounts, with nobody at the keyboard.");
        b.Label(L"", 0, AboutDialog::kVersion)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    });
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : Dialog(kTemplate, owner) { RegisterAboutDialogTemplate(); }

bool AboutDialog::OnInitDialog() {
    QWidget* window = GetHwnd();
    window->setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The version is read from the running program's file; major 2, minor 1 and build 345 show as
    // "2.1.345".
    const VersionInfo version(GetModuleFilePath());
    qobject_cast<QLabel*>(GetDlgItem(kVersion))
        ->setText(ToQt(std::to_wstring(version.GetMajor()) + L"." + std::to_wstring(version.GetMinor()) + L"." +
                       std::to_wstring(version.GetBuildNumber())));
    return Dialog::OnInitDialog();
}

void AboutDialog::OnPaint(QPainter& painter) {
    QWidget* window = GetHwnd();
    painter.setPen(window->palette().color(QPalette::Dark));
    // Shrunk by one pixel so that the right and bottom lines fall inside the window.
    painter.drawRect(window->rect().adjusted(0, 0, -1, -1));
}

bool AboutDialog::WndProc(QEvent* event) {
    // Releases over the texts and the picture reach the dialog too: the labels pass them on.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Closes with IDOK, as Enter does.
        EndDialog(IDOK);
        return true;
    }
    return Dialog::WndProc(event);
}
