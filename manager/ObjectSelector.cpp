/*
 * The modal dialog for choosing which kind of object to create. OnInitDialog builds a KindList
 * from the list number, gives it to an ObjectSelectorRows delegate that draws each row, adds one
 * list item per kind in the same order, and sizes the list to the rows. OnOK and OnCancel record
 * the chosen row. SelectNewObject runs the dialog and creates the object from a new KindList with
 * the same number.
 */
#include "manager/ObjectSelector.h"

#include "manager/HelpTopics.h"
#include "manager/KindList.h"
#include "manager/ObjectSelectorRows.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/QtText.h"
#include "manager/windows/TemplateBuilder.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

namespace {

void RegisterObjectSelectorTemplate() {
    if (DialogTemplates::IsRegistered(ObjectSelector::kTemplate)) return;
    DialogTemplates::Register(ObjectSelector::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Select New Action");
        b.Group(L"Action").ListBox(ObjectSelector::kList);
        b.StandardButtons();
    });
}

// The longest list has eight rows: all of them fit without scrolling.
constexpr int kRowsShown = 8;

// The list starts with nothing selected, but the focus makes its first row current, so that the
// first Down would select the second. While nothing is selected, an arrow selects the current row.
class ArrowSelectsCurrent : public QObject {
public:
    // Parented to the list, so the filter is deleted along with it.
    explicit ArrowSelectsCurrent(QListWidget* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) || key->modifiers() != Qt::NoModifier) return false;
        // Once a row is selected, or when the list is empty, the key is handled by the list as
        // usual.
        if (!list_->selectedItems().isEmpty() || list_->count() == 0) return false;
        // A list with no current row (-1) selects row 0. Returning true consumes the key, so the
        // list does not move on a further row as well.
        list_->setCurrentRow(std::max(list_->currentRow(), 0), QItemSelectionModel::ClearAndSelect);
        return true;
    }

private:
    QListWidget* list_;
};

}  // namespace

ObjectSelector::ObjectSelector(QWidget* owner, int kindList) : Dialog(kTemplate, owner), kindList_(kindList) {
    RegisterObjectSelectorTemplate();
}

bool ObjectSelector::OnInitDialog() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kList));
    // Shared so that the delegate keeps the kinds alive for as long as it draws them.
    auto kinds = std::make_shared<const KindList>(kindList_);
    auto* rows = new ObjectSelectorRows(kinds, list);
    list->setItemDelegate(rows);
    list->installEventFilter(new ArrowSelectsCurrent(list));
    // Item i names kind i; that order is what lets a selected row be used as an index into
    // KindList.
    for (std::size_t i = 0; i < kinds->GetCount(); ++i) list->addItem(ToQt(kinds->GetAt(i).GetName(false)));
    const int frame = 2 * list->frameWidth();
    // The row width plus the frame on both sides plus the scroll bar. For example, 300 + 2 + 16
    // gives 318.
    list->setMinimumWidth(rows->RowWidth(list->font()) + frame + list->verticalScrollBar()->sizeHint().width());
    const int shown = std::clamp(static_cast<int>(kinds->GetCount()), 1, kRowsShown);
    // For example, 5 kinds with a 1-pixel frame: 5 × 48 + 2 = 242 pixels.
    list->setMinimumHeight(shown * ObjectSelectorRows::kRowHeight + frame);
    return Dialog::OnInitDialog();
}

void ObjectSelector::OnCommand(int id, int code) {
    // A double click on the list acts like OK; other commands are ignored.
    if (id == kList && code == LBN_DBLCLK) OnOK();
}

void ObjectSelector::OnOK() {
    // The selected row, or -1 when none is selected.
    selection_ = SelectedListRow(GetDlgItem(kList));
    Dialog::OnOK();
}

void ObjectSelector::OnCancel() {
    selection_ = -1;
    Dialog::OnCancel();
}

void ObjectSelector::OnHelp() { OpenHelp(GetHwnd(), help::kObjectSelector); }

// Rebuilds a KindList with the same number, so that the chosen row picks the same kind as in the
// dialog.
std::shared_ptr<IObject> SelectNewObject(QWidget* owner, int kindList, const std::wstring& title) {
    ObjectSelector selector(owner, kindList);
    if (!title.empty()) selector.SetTitle(title);
    // OK with no row chosen returns null, just as Cancel does.
    if (selector.DoModal() != IDOK || selector.GetSelection() < 0) return nullptr;
    return KindList(kindList).Create(static_cast<std::size_t>(selector.GetSelection()));
}
