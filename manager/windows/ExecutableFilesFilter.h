#pragma once
#include <QSortFilterProxyModel>

// Between a file dialog and its file system model: keeps the folders and the files that the user
// may run, whatever their names.
class ExecutableFilesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
