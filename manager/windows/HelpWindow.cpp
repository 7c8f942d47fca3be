#include "manager/windows/HelpWindow.h"

#include "manager/windows/QtText.h"

#include <QFileInfo>
#include <QUrl>

HelpWindow::HelpWindow() {
    setOpenExternalLinks(true);
    setWindowTitle(QStringLiteral("Tavrel Help"));
    resize(640, 520);
}

void HelpWindow::ShowPage(int topic, const std::wstring& page) {
    const QString path = ToQt(page);
    if (QFileInfo(path).isFile()) {
        shown_ = page;
        setSource(QUrl::fromLocalFile(path));
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Tavrel Help") : QStringLiteral("Tavrel Help - ") + title);
    } else {
        shown_.clear();
        setPlainText(QStringLiteral("There is no help page for topic %1: %2 is missing.").arg(topic).arg(path));
        setWindowTitle(QStringLiteral("Tavrel Help"));
    }
    show();
    raise();
    activateWindow();
}
