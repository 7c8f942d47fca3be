#include "manager/AccountWizard.h"

#include "base/CheckedCast.h"
#include "manager/AccountDetailPage.h"
#include "manager/ActionsPage.h"
#include "manager/IMAPMailboxPage.h"
#include "manager/IMAPValidator.h"
#include "manager/IntervalPage.h"
#include "manager/NamePage.h"
#include "manager/RulesPage.h"
#include "manager/windows/ParentWindow.h"
#include "manager/windows/Wizard.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/QueueWizard.h"

#include <memory>
#include <optional>

bool RunAccountWizard(IQueue& queue, EditParent* parent) {
    auto* account = CheckedCast<AccountQueue>(&queue, TV_HERE);
    auto* imap = dynamic_cast<IMAPQueue*>(account);
    // The mailboxes of an IMAP account, one list for the whole run: the account check fills it,
    // the mailbox page and the move action's editor offer it.
    ActionEditContext mailboxes;

    NamePage name(imap ? L"IMAP Queue Wizard" : L"POP3 Queue Wizard", account->Name());
    AccountDetailPage details(account->Details());
    // An IMAP account must also answer, checked after the page's own not-blank checks.
    if (imap)
        details.AddValidator(std::make_shared<IMAPValidator>(AccountDetailPage::kAccount, AccountDetailPage::kPassword,
                                                             AccountDetailPage::kServer, AccountDetailPage::kSecure,
                                                             &mailboxes.mailboxes, &details));
    std::optional<IMAPMailboxPage> mailbox;
    if (imap) mailbox.emplace(imap->Mailbox(), &mailboxes.mailboxes);
    IntervalPage interval(account->Interval());
    RulesPage rules(account->GetRules());
    ActionsPage actions(account->Actions(), imap ? &mailboxes : nullptr, imap != nullptr);

    Wizard wizard;
    wizard.AddPage(&name);
    wizard.AddPage(&details);
    if (mailbox) wizard.AddPage(&*mailbox);
    wizard.AddPage(&interval);
    wizard.AddPage(&rules);
    wizard.AddPage(&actions);
    return wizard.Run(ParentWindow(parent)) > 0;
}

void RegisterAccountWizard() { QueueWizard::Register(RunAccountWizard); }
