#pragma once
#include "manager/AccountWizardPage.h"

#include <string>
#include <vector>

// The mailbox an IMAP account checks, chosen among the mailboxes that the account check listed.
// The choice is never emptied: without a selection the stored mailbox stays, and a stored mailbox
// that the list lacks is offered all the same, selected.
class IMAPMailboxPage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 149;
    static constexpr int kGroup = 1044;
    static constexpr int kMailbox = 1045;

    // `mailboxes` is the wizard's list, filled by the account check; it outlives the page.
    IMAPMailboxPage(std::wstring& mailbox, const std::vector<std::wstring>* mailboxes);

    bool OnInitDialog() override;
    std::intptr_t OnNotify(int code) override;
    bool SaveData(QWidget* page) override;

protected:
    void OnHelp() override;

private:
    // Puts the list's names into the drop-down list, keeping the choice (or the stored mailbox).
    void Fill();

    std::wstring& mailbox_;
    const std::vector<std::wstring>* mailboxes_;
    // The names the drop-down list was last filled from.
    std::vector<std::wstring> shown_;
};
