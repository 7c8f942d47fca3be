/*
 * Edits the account's actions on a working list of clones, shown in a text-less list whose
 * delegate draws row i from working action i. Add, Edit, Delete, Up and Down change the working
 * list and keep the widget's rows in step index for index, then recompute which buttons apply.
 * SaveData puts the working actions into the account's list; KeepSettings and RestoreSettings
 * record that list and put it back.
 */
#include "manager/ActionsPage.h"

#include "base/CheckedCast.h"
#include "base/Exception.h"
#include "manager/HelpTopics.h"
#include "manager/KindList.h"
#include "manager/ObjectListRows.h"
#include "manager/ObjectSelector.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"
#include "base/SystemErrorText.h"

#include <QListWidget>

namespace {

void RegisterActionsPageTemplate() {
    using Page = ActionsPage;
    if (DialogTemplates::IsRegistered(Page::kTemplate)) return;
    DialogTemplates::Register(Page::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"Actions");
        group.ListBox(Page::kList);
        auto buttons = group.Row();
        buttons.Button(Page::kAdd, L"&Add");
        buttons.Button(Page::kEdit, L"&Edit");
        buttons.Button(Page::kDelete, L"&Delete");
        buttons.Button(Page::kUp, L"&Up");
        buttons.Button(Page::kDown, L"Do&wn");
        buttons.Stretch();
    });
}

// A button missing from the template throws instead of being left in the wrong state.
void Enable(QWidget* page, int id, bool enabled) {
    QWidget* button = FindControl(page, id);
    if (!button) throw Exception(platform::errors::kControlNotFound, TV_HERE);
    button->setEnabled(enabled);
}

}  // namespace

ActionsPage::ActionsPage(ActionList& target, const ActionEditContext* context, bool imap)
    : AccountWizardPage(kTemplate, L"", PSWIZB_BACK | PSWIZB_FINISH, help::kActionsPage),
      target_(target),
      context_(context),
      imap_(imap) {
    RegisterActionsPageTemplate();
    // Exact copies: a new object of the kind would lose a nested list's children and a delete
    // action's confirmation.
    for (int i = 0; i < target.GetCount(); ++i) working_.Add(CheckedCast<IAction>(target.GetAt(i), TV_HERE)->Clone());
}

bool ActionsPage::OnInitDialog() {
    QListWidget* list = List();
    list->setUniformItemSizes(true);
    list->setItemDelegate(new ObjectListRows(
        [this](int index) -> std::optional<ObjectListRows::Row> {
            if (index < 0 || index >= working_.GetCount()) return std::nullopt;
            const IObject& action = *working_.GetAt(index);
            return ObjectListRows::Row{action.GetIconId(), action.GetName(true)};
        },
        list));
    for (int i = 0; i < working_.GetCount(); ++i) list->addItem(QString());
    // Selecting the first row lets Edit (for an editable action), Delete and, with two or more
    // actions, Down work at once; with no actions nothing is selected and those four stay
    // disabled.
    if (working_.GetCount() > 0) list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    UpdateButtons();
    return AccountWizardPage::OnInitDialog();
}

void ActionsPage::OnCommand(int id, int code) {
    switch (id) {
    case kAdd:
        AddAction();
        break;
    case kEdit:
        EditAction(true);
        break;
    case kDelete:
        DeleteAction();
        break;
    case kUp:
        MoveAction(-1);
        break;
    case kDown:
        MoveAction(1);
        break;
    case kList:
        // A double-click edits even an action that is not editable, which a press of Edit skips; a
        // selection change only refreshes the buttons.
        if (code == LBN_DBLCLK) EditAction(false);
        if (code == LBN_SELCHANGE) UpdateButtons();
        break;
    default:
        break;
    }
}

QListWidget* ActionsPage::List() const {
    auto* list = qobject_cast<QListWidget*>(FindControl(GetPageWindow(), kList));
    if (!list) throw Exception(platform::errors::kControlNotFound, TV_HERE);
    return list;
}

int ActionsPage::Selection() const {
    const int selected = SelectedListRow(List());
    // A selected row past the end of the working list counts as no selection, so no caller indexes
    // beyond it.
    return selected < working_.GetCount() ? selected : -1;
}

IAction& ActionsPage::ActionAt(int index) const { return *CheckedCast<IAction>(working_.GetAt(index), TV_HERE); }

void ActionsPage::UpdateButtons() {
    QWidget* page = GetPageWindow();
    const int count = working_.GetCount();
    const int selected = Selection();
    const bool valid = selected >= 0;
    // Example with 3 actions and row 2 selected: Delete and Up are enabled, Down is not, since 2 <
    // 2 fails.
    Enable(page, kEdit, valid && working_.GetAt(selected)->IsEditable());
    Enable(page, kDelete, valid);
    Enable(page, kUp, valid && selected >= 1);
    Enable(page, kDown, valid && selected < count - 1);
}

void ActionsPage::AddAction() {
    std::shared_ptr<IObject> made =
        SelectNewObject(GetPageWindow(), imap_ ? KindList::kImapActions : KindList::kPop3Actions);
    if (!made) return;
    auto action = CheckedCast<IAction>(made, TV_HERE);
    // The action is added only when its editor returns true, so cancelling the first edit drops
    // the new object.
    if (action->Edit(this, context_)) {
        // The working list and the widget grow together, keeping row i drawn from action i.
        working_.Add(action);
        QListWidget* list = List();
        list->addItem(QString());
        // The new action is the one the user goes on with: selected, and shown in a long list.
        const int added = list->count() - 1;
        list->setCurrentRow(added, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(added));
    }
    UpdateButtons();
}

void ActionsPage::EditAction(bool onlyEditable) {
    const int selected = Selection();
    if (selected < 0) return;
    IAction& action = ActionAt(selected);
    if (onlyEditable && !action.IsEditable()) return;
    // The editor's result is not looked at; the row is redrawn either way.
    action.Edit(this, context_);
    // The row's text is the action's detailed name, which the editor may have changed.
    List()->viewport()->update();
    UpdateButtons();
}

void ActionsPage::DeleteAction() {
    const int selected = Selection();
    if (selected < 0) return;
    // The delegate reads by index, so the widget's item is taken out right after the action to
    // keep both lists in step.
    working_.RemoveAt(selected);
    QListWidget* list = List();
    delete list->takeItem(selected);
    // Qt would select the neighbour; nothing stays selected, so a second press removes nothing.
    list->clearSelection();
    UpdateButtons();
}

void ActionsPage::MoveAction(int by) {
    const int selected = Selection();
    const int other = selected + by;
    // Example: Up on row 0 gives other -1, and Down on the last row gives other equal to the
    // count; both do nothing.
    if (selected < 0 || other < 0 || other >= working_.GetCount()) return;
    std::shared_ptr<IObject> moved = working_.GetAt(selected);
    // Only the two shared pointers swap; the widget's items hold no data, so moving the selection
    // and repainting shows the new order.
    working_.SetAt(selected, working_.GetAt(other));
    working_.SetAt(other, std::move(moved));
    QListWidget* list = List();
    list->setCurrentRow(other, QItemSelectionModel::ClearAndSelect);
    if (SelectedListRow(list) != other)
        throw Exception(platform::errors::kControlNotFound, by < 0 ? 333 : 354, L"accountwizard");
    list->viewport()->update();
    UpdateButtons();
}

bool ActionsPage::SaveData(QWidget*) {
    while (target_.GetCount() > 0) target_.RemoveAt(target_.GetCount() - 1);
    for (int i = 0; i < working_.GetCount(); ++i) target_.Add(working_.GetAt(i));
    return true;
}

void ActionsPage::KeepSettings() {
    kept_.clear();
    // Holds the account's actions by shared pointer in their order, for RestoreSettings to rebuild
    // the list from.
    for (int i = 0; i < target_.GetCount(); ++i) kept_.push_back(target_.GetAt(i));
}

void ActionsPage::RestoreSettings() {
    while (target_.GetCount() > 0) target_.RemoveAt(target_.GetCount() - 1);
    for (const auto& action : kept_) target_.Add(action);
}
