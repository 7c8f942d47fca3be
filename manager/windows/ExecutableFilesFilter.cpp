#include "manager/windows/ExecutableFilesFilter.h"

#include <QFileInfo>
#include <QFileSystemModel>

bool ExecutableFilesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return true;
    // The model's own record of a file may not hold its mode yet when the row arrives: ask the
    // file itself.
    const QFileInfo info(files->filePath(files->index(sourceRow, 0, sourceParent)));
    return info.isDir() || info.isExecutable();
}
