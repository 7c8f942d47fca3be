#pragma once
#include "common/actions/ActionList.h"
#include "manager/AccountWizardPage.h"

#include <memory>
#include <vector>

class QListWidget;

// The account's actions, edited on copies: the account's list changes only when the wizard is
// finished. New actions come from the kinds the account can run (the move action only for IMAP).
// Edit, Delete, Up and Down act on the selected action and are enabled only when they can.
class ActionsPage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 108;
    static constexpr int kAdd = 1002;
    static constexpr int kEdit = 1003;
    static constexpr int kDelete = 1004;
    static constexpr int kUp = 1005;
    static constexpr int kList = 1012;
    static constexpr int kDown = 1025;

    // `context` (the IMAP wizard's mailboxes, or null) is handed to every editor and outlives the
    // page; `imap` offers the move action among the new kinds.
    ActionsPage(ActionList& target, const ActionEditContext* context, bool imap);

    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    // Replaces the account's actions by the edited ones.
    bool SaveData(QWidget* page) override;
    void KeepSettings() override;
    void RestoreSettings() override;

    const ActionList& Working() const { return working_; }

private:
    QListWidget* List() const;
    int Selection() const;
    IAction& ActionAt(int index) const;
    void UpdateButtons();
    void AddAction();
    void EditAction(bool onlyEditable);
    void DeleteAction();
    void MoveAction(int by);

    ActionList working_;
    ActionList& target_;
    const ActionEditContext* context_;
    bool imap_;
    std::vector<std::shared_ptr<IObject>> kept_;
};
