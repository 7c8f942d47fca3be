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

std::wstring StatusBar::GetText() const { return text_ ? FromQt(text_->text()) : std::wstring(); }
