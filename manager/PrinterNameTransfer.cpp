/*
 * Keeps each printer entry's name in the item's data, separate from the text shown, so an entry
 * can show more than its name. The transfer, and the free functions that add, find and read
 * entries, all go through that data and never through the text.
 */
#include "manager/PrinterNameTransfer.h"

#include "base/Exception.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/QtText.h"

#include <QComboBox>

namespace {

// The item role that holds the printer name.
constexpr int kNameRole = Qt::UserRole;

QComboBox* List(QWidget* window, int id) {
    auto* list = qobject_cast<QComboBox*>(TransferControl(window, id));
    // Throws when the control is missing or is not a combo box.
    if (!list) throw Exception(L"Unexpected");
    return list;
}

}  // namespace

void PrinterNameTransfer::ToControl(QWidget* window) {
    QComboBox* list = List(window, control_);
    const int found = FindPrinterEntry(list, *setting_);
    if (found >= 0) list->setCurrentIndex(found);
}

void PrinterNameTransfer::FromControl(QWidget* window) { *setting_ = SelectedPrinter(List(window, control_)); }

int AddPrinterEntry(QComboBox* list, const std::wstring& name, const std::wstring& text) {
    const std::wstring shown = text.empty() ? name : text;
    AddListEntry(list, shown);
    // AddListEntry keeps the list's order; the new entry is the last one showing that text.
    int at = -1;
    for (int i = 0; i < list->count(); ++i) {
        // An entry without name data is the one just added. Earlier entries with the same text
        // already carry data, so they are passed over.
        if (list->itemText(i) == ToQt(shown) && !list->itemData(i, kNameRole).isValid()) at = i;
    }
    if (at >= 0) list->setItemData(at, ToQt(name), kNameRole);
    return at;
}

int FindPrinterEntry(const QComboBox* list, const std::wstring& name) {
    // MatchFixedString makes the comparison ignore case.
    return list->findData(ToQt(name), kNameRole, Qt::MatchFixedString);
}

std::wstring SelectedPrinter(const QComboBox* list) {
    const int selected = list->currentIndex();
    if (selected < 0) return {};
    // Returns the name from the item data, so a suffix such as " (unavailable)" never reaches the
    // setting.
    return FromQt(list->itemData(selected, kNameRole).toString());
}
