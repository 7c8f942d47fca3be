/*
 * A text browser that shows one local HTML file at a time and names it in the title. ShowPage
 * loads the file when it is a regular file and otherwise writes a plain note, then brings the
 * window forward.
 */
#include "manager/windows/HelpWindow.h"

#include "manager/windows/QtText.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

namespace {
QString TitleOf(const QString& page) {
    // An empty page gives the bare title; any other gives the bare title, a dash and the page's
    // title.
    return page.isEmpty() ? QStringLiteral("Tavrel Help") : QStringLiteral("Tavrel Help - ") + page;
}
}  // namespace

HelpWindow::HelpWindow() {
    setOpenExternalLinks(true);
    setWindowTitle(TitleOf({}));
    resize(640, 520);
    // Closed from the keyboard as other viewers are.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    // The title names the page shown, also one reached by a link or Back.
    connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(TitleOf(documentTitle())); });
}

void HelpWindow::ShowPage(int topic, const std::wstring& page) {
    const QString path = ToQt(page);
    if (QFileInfo(path).isFile()) {
        shown_ = page;
        setSource(QUrl::fromLocalFile(path));
        setWindowTitle(TitleOf(documentTitle()));
    } else {
        // Cleared so that ShownPage reports empty for a missing page rather than the page shown
        // before.
        shown_.clear();
        setPlainText(QStringLiteral("There is no help page for topic %1: %2 is missing.").arg(topic).arg(path));
        setWindowTitle(TitleOf({}));
    }
    show();
    raise();
    activateWindow();
}
