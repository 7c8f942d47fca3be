#pragma once
#include "manager/windows/Dialog.h"

#include <string>
#include <vector>

struct MoveIMAPMessageSettings;

// Edits a move action: the folder to move the message to, chosen from the account's mailboxes
// (sorted). The stored folder is selected when the list holds it, ignoring case; one the list
// lacks (renamed or gone on the server, or no list could be read) is offered too and stays
// selected, so that OK keeps it unless the user picks another.
class MoveIMAPMessageDialog : public Dialog {
public:
    static constexpr int kTemplate = 150;
    static constexpr int kMailbox = 1045;

    // `mailboxes` may be null and must outlive the dialog.
    MoveIMAPMessageDialog(QWidget* owner, MoveIMAPMessageSettings& settings,
                          const std::vector<std::wstring>* mailboxes);

    bool OnInitDialog() override;
    void OnHelp() override;

private:
    const std::vector<std::wstring>* mailboxes_;
    std::wstring stored_;
};
