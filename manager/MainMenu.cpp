/*
 * Builds a menu bar away from any window, keeping each item's action and tip by command id. It
 * then hands the bar to the main window and routes each item's trigger to the target as a command
 * with code 0. AddItem and AddSeparator throw until AddPopup has been called. Attach must come
 * after the items, because it connects only the items that already exist.
 */
#include "manager/MainMenu.h"

#include "base/Exception.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/CWnd.h"
#include "manager/windows/QtText.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// bar_ follows the bar through the hand-over: unattached_ gives up ownership in Attach, and bar_
// still points to the bar once the window holds it.
MainMenu::MainMenu() : unattached_(std::make_unique<QMenuBar>()), bar_(unattached_.get()) {}

MainMenu::~MainMenu() = default;

void MainMenu::AddPopup(const std::wstring& title) {
    if (!bar_) throw Exception(L"Couldn't create popup menu");
    lastPopup_ = bar_->addMenu(ToQt(title));
}

void MainMenu::AddItem(int id, const std::wstring& text, const std::wstring& tip) {
    if (!lastPopup_) throw Exception(L"Couldn't append menu item");
    QAction* item = lastPopup_->addAction(ToQt(text));
    item->setData(id);
    // The tip travels as the status tip, which the window turns into the status bar's text.
    item->setStatusTip(ToQt(tip));
    // A repeated id replaces the earlier entry, so only the later item is dispatched and enabled,
    // though both stay in the popup.
    items_[id] = item;
    tips_[id] = tip;
}

void MainMenu::AddSeparator() {
    if (!lastPopup_) throw Exception(L"Couldn't append separator");
    lastPopup_->addSeparator();
}

void MainMenu::Attach(QMainWindow* window, CWnd* target) {
    if (!bar_) throw Exception(L"Unable to set menu");
    for (const auto& [id, item] : items_) {
        QObject::connect(item, &QAction::triggered, window,
                         [target, id = id] { Guarded([&] { target->DispatchCommand(id, 0); }); });
    }
    // The connections are made before the release; an item added after Attach is never connected.
    window->setMenuBar(unattached_.release());
}

void MainMenu::EnableItem(int id, bool enable) {
    const auto item = items_.find(id);
    // A QPointer that has gone null because its action was destroyed counts as missing as well.
    if (item == items_.end() || !item->second) throw Exception(L"Menu item does not exist", 134, L"menu");
    item->second->setEnabled(enable);
}

bool MainMenu::IsItemEnabled(int id) const {
    const auto item = items_.find(id);
    return item != items_.end() && item->second && item->second->isEnabled();
}

std::wstring MainMenu::GetTip(int id) const {
    const auto tip = tips_.find(id);
    return tip == tips_.end() ? std::wstring() : tip->second;
}
