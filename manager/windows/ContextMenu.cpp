/*
 * Builds a parentless QMenu, tags each item with its command id in the action's data and object
 * name, and shows it modally in Track.
 */
#include "manager/windows/ContextMenu.h"

#include "manager/windows/QtText.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* FindItem(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        // Separators are skipped because their empty data reads as 0 and would match id 0.
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    }
    return nullptr;
}

}  // namespace

ContextMenu::ContextMenu() : menu_(std::make_unique<QMenu>()) {}

ContextMenu::~ContextMenu() = default;

void ContextMenu::AddItem(int id, const std::wstring& text) {
    QAction* action = menu_->addAction(ToQt(text));
    action->setData(id);
    action->setObjectName(QString::number(id));
}

void ContextMenu::AddSeparator() { menu_->addSeparator(); }

void ContextMenu::CheckItem(int id, bool checked) {
    if (QAction* action = FindItem(*menu_, id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

int ContextMenu::Track(int x, int y) {
    // No parent: a menu whose owner goes while it is open is not taken along with it.
    const QAction* chosen = menu_->exec(QPoint(x, y));
    // A dismissed menu gives 0, so an item with id 0 cannot be told apart from a dismissal.
    return chosen ? chosen->data().toInt() : 0;
}
