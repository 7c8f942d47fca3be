/*
 * Wraps a QListWidget made in MakeWindow. Every method finds it through List() and does nothing,
 * or returns empty or 0, while there is no window. AddLine trims the oldest lines and scrolls to
 * the newest, and AppendToLastLine rebuilds the last line through it.
 */
#include "manager/windows/ListCtrl.h"

#include "manager/windows/QtText.h"

#include <QListWidget>

QWidget* ListCtrl::MakeWindow(const CreateParams&, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line height for all: otherwise every scroll to the newest line lays out the whole list.
    list->setUniformItemSizes(true);
    return list;
}

QListWidget* ListCtrl::List() const { return qobject_cast<QListWidget*>(GetHwnd()); }

void ListCtrl::AddLine(const std::wstring& text) {
    QListWidget* list = List();
    if (!list) return;
    list->addItem(ToQt(text));
    while (list->count() > kMaxLines) delete list->takeItem(0);
    SetTopIndex(list->count() - 1);
}

void ListCtrl::AppendToLastLine() {
    const int count = GetCount();
    if (count == 0) return;
    // Deleting and re-adding keeps the line last and scrolls to it; with 1000 lines the delete
    // leaves 999, so the re-add drops none.
    const std::wstring last = GetLine(count - 1);
    DeleteLine(count - 1);
    AddLine(last + L" .");
}

void ListCtrl::Clear() {
    if (QListWidget* list = List()) list->clear();
}

int ListCtrl::GetCount() const {
    const QListWidget* list = List();
    return list ? list->count() : 0;
}

std::wstring ListCtrl::GetLine(int index) const {
    const QListWidget* list = List();
    const QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? FromQt(item->text()) : std::wstring();
}

std::wstring ListCtrl::GetText() const {
    std::wstring text;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += L"\r\n";
        text += GetLine(i);
    }
    return text;
}

void ListCtrl::DeleteLine(int index) {
    if (QListWidget* list = List()) delete list->takeItem(index);
}

void ListCtrl::SetTopIndex(int index) {
    QListWidget* list = List();
    if (!list || index < 0 || index >= list->count()) return;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtBottom);
}
