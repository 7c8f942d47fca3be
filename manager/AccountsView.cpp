/*
 * Shows the configuration's accounts in a Qt list whose items carry no text: a delegate draws each
 * row from the account at its index, read at paint time through the kept configuration. Refill
 * only matches the item count to the account count and repaints, so the rows follow the
 * configuration without copying names.
 */
#include "manager/AccountsView.h"

#include "base/Exception.h"
#include "manager/ObjectListRows.h"
#include "manager/windows/Controls.h"
#include "service/accounts/Config.h"

#include <QListWidget>

AccountsView::AccountsView() = default;

void AccountsView::PreCreate(CreateParams& params) {
    params.id = kId;
    CWnd::PreCreate(params);
}

QWidget* AccountsView::MakeWindow(const CreateParams&, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every row has one height, so a long list costs nothing per row to lay out.
    list->setUniformItemSizes(true);
    list->setItemDelegate(new ObjectListRows(
        [this](int index) -> std::optional<ObjectListRows::Row> {
            // Rows asked for before the first Refill, or past the current account count, draw
            // nothing instead of reading a queue that is not there.
            if (!config_ || index < 0 || index >= config_->GetQueues().GetCount()) return std::nullopt;
            const IQueue& queue = *config_->GetQueues().GetQueue(index);
            return ObjectListRows::Row{queue.GetIconId(), queue.GetAccountName()};
        },
        list));
    return list;
}

void AccountsView::Refill(Config& config) {
    config_ = &config;
    auto* list = qobject_cast<QListWidget*>(GetHwnd());
    if (!list) throw Exception(L"Error setting count in Accounts ListBox");
    const int count = config.GetQueues().GetCount();
    list->clearSelection();
    while (list->count() > count) delete list->takeItem(list->count() - 1);
    while (list->count() < count) list->addItem(QString());
    list->viewport()->update();
    if (count == 0) return;
    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    if (SelectedListRow(list) != 0) throw Exception(L"Error setting selection in Accounts ListBox");
    list->scrollToTop();
}

int AccountsView::GetSelection() const { return SelectedListRow(GetHwnd()); }
