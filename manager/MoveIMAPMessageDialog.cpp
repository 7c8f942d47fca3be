/*
 * Builds the move dialog. Its template is registered on first construction, and a
 * StringDataTransfer ties the drop-down list to settings.mailbox. OnInitDialog fills the list from
 * the mailbox list, adds the stored folder when the list lacks it, and only then runs the base
 * initialisation. stored_ is the folder as it was when the dialog was made.
 */
#include "manager/MoveIMAPMessageDialog.h"

#include "common/actions/ActionMoveIMAPMessage.h"
#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/StringDataTransfer.h"
#include "manager/windows/TemplateBuilder.h"

#include <QComboBox>

namespace {

void RegisterMoveIMAPMessageDialogTemplate() {
    // Later dialogs reuse the template that the first one registered.
    if (DialogTemplates::IsRegistered(MoveIMAPMessageDialog::kTemplate)) return;
    DialogTemplates::Register(MoveIMAPMessageDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Move Message");
        auto group = b.Group(L"Mailbox");
        group.Label(L"Folder to move message to:", MoveIMAPMessageDialog::kMailbox);
        group.DropDownList(MoveIMAPMessageDialog::kMailbox, true);
        b.StandardButtons();
    });
}

}  // namespace

MoveIMAPMessageDialog::MoveIMAPMessageDialog(QWidget* owner, MoveIMAPMessageSettings& settings,
                                             const std::vector<std::wstring>* mailboxes)
    : Dialog(kTemplate, owner), mailboxes_(mailboxes), stored_(settings.mailbox) {
    RegisterMoveIMAPMessageDialogTemplate();
    AddDataTransfer(std::make_shared<StringDataTransfer>(&settings.mailbox, kMailbox));
}

bool MoveIMAPMessageDialog::OnInitDialog() {
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(kMailbox));
    // With no mailbox list, the list holds at most the stored folder, and nothing at all when no
    // folder is stored.
    if (list && mailboxes_) {
        for (const std::wstring& mailbox : *mailboxes_) AddListEntry(list, mailbox);
    }
    // Without an entry of its own the stored folder could not be selected, and OK would store none.
    if (list && !stored_.empty() && FindListEntry(list, stored_) < 0) AddListEntry(list, stored_);
    // Called last so that all the entries exist by the time the base initialisation runs.
    return Dialog::OnInitDialog();
}

void MoveIMAPMessageDialog::OnHelp() { OpenHelp(GetHwnd(), help::kMoveMessage); }
