/*
 * Builds the main window's fixed tool bar and its buttons as QActions whose icons pair a normal
 * picture from kNormal with a disabled one from kDisabled. Create must come first: it stores the
 * command target and makes the bar, and AddButton throws without it. When triggered, a button
 * dispatches its id to the target inside Guarded. The same id keys the maps that EnableButton,
 * IsButtonEnabled and GetTip search.
 */
#include "manager/Toolbar.h"

#include "base/Exception.h"
#include "manager/Icons.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/CWnd.h"
#include "manager/windows/QtText.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include <iterator>

namespace {

constexpr int kImageSize = 32;

QIcon ButtonIcon(int image) {
    // The index is checked against kNormal only; both tables hold six images.
    if (image < 0 || image >= static_cast<int>(std::size(Toolbar::kNormal))) {
        throw Exception(L"Unable to add icon to image list");
    }
    const QIcon normal = LoadIcon(Toolbar::kNormal[image]);
    const QIcon disabled = LoadIcon(Toolbar::kDisabled[image]);
    if (normal.isNull() || disabled.isNull()) throw Exception(L"Unable to add icon to image list");
    QIcon icon;
    // Both pictures are drawn at 32 x 32 and stored per mode, so Qt shows the disabled one while
    // the action is disabled.
    icon.addPixmap(normal.pixmap(kImageSize, kImageSize), QIcon::Normal);
    icon.addPixmap(disabled.pixmap(kImageSize, kImageSize), QIcon::Disabled);
    return icon;
}

}  // namespace

void Toolbar::Create(QMainWindow* window, CWnd* target) {
    target_ = target;
    bar_ = new QToolBar(window);
    bar_->setObjectName(QStringLiteral("toolbar"));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(kImageSize, kImageSize));
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The window's context menu would otherwise offer to hide the bar.
    bar_->toggleViewAction()->setVisible(false);
    window->setContextMenuPolicy(Qt::NoContextMenu);
    window->addToolBar(Qt::TopToolBarArea, bar_);
}

void Toolbar::AddButton(const std::wstring& text, const std::wstring& tip, int image, int id) {
    if (!bar_) throw Exception(L"Failed to add toolbar button");
    QAction* button = bar_->addAction(ButtonIcon(image), ToQt(text));
    button->setToolTip(ToQt(tip));
    button->setData(id);
    // The target is captured by value, so each button keeps the target that was set when it was
    // added; an exception from the command is shown rather than passed to Qt.
    CWnd* target = target_;
    QObject::connect(button, &QAction::triggered, bar_, [target, id] { Guarded([&] { target->DispatchCommand(id, 0); }); });
    // A repeated id replaces the map entries, so only the newest button answers EnableButton and
    // GetTip, while the older action stays on the bar.
    buttons_[id] = button;
    tips_[id] = tip;
}

void Toolbar::AddSeparator() {
    if (bar_) bar_->addSeparator();
}

void Toolbar::EnableButton(int id, bool enable) {
    const auto button = buttons_.find(id);
    // An unknown id, or an action already deleted, is ignored.
    if (button != buttons_.end() && button->second) button->second->setEnabled(enable);
}

bool Toolbar::IsButtonEnabled(int id) const {
    const auto button = buttons_.find(id);
    return button != buttons_.end() && button->second && button->second->isEnabled();
}

std::wstring Toolbar::GetTip(int id) const {
    const auto tip = tips_.find(id);
    return tip == tips_.end() ? std::wstring() : tip->second;
}
