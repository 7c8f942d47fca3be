/*
 * Puts a stretched label into a QStatusBar for the lasting text and uses the bar's temporary
 * message for tips, which Qt shows in place of the label until it is cleared. Before Create, or
 * after the widgets are gone, each call does nothing or returns an empty text.
 */
#include "manager/StatusBar.h"

#include "manager/windows/QtText.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

void StatusBar::Create(QMainWindow* window) {
    bar_ = new QStatusBar(window);
    bar_->setSizeGripEnabled(true);
    text_ = new QLabel(bar_);
    text_->setObjectName(QStringLiteral("status"));
    bar_->addWidget(text_, 1);
    window->setStatusBar(bar_);
}

void StatusBar::SetText(const std::wstring& text) {
    if (text_) text_->setText(ToQt(text));
}

void StatusBar::ShowTip(const std::wstring& tip) {
    if (bar_) bar_->showMessage(ToQt(tip));
}

void StatusBar::EndTip() {
    if (bar_) bar_->clearMessage();
}

std::wstring StatusBar::GetText() const {
    if (bar_ && !bar_->currentMessage().isEmpty()) return FromQt(bar_->currentMessage());
    return text_ ? FromQt(text_->text()) : std::wstring();
}
