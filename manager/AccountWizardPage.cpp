/*
 * Routes each page's wizard notifications to its buttons, its input check and its help; every
 * notification returns 0.
 */
#include "manager/AccountWizardPage.h"

#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"

AccountWizardPage::AccountWizardPage(int resourceId, std::wstring title, int buttons, int helpTopic)
    : PropertySheetPage(resourceId, std::move(title)), buttons_(buttons), helpTopic_(helpTopic) {}

std::intptr_t AccountWizardPage::OnNotify(int code) {
    switch (code) {
    // The buttons are set on each activation because Back and Next return to pages that offer
    // different buttons.
    case PSN_SETACTIVE:
        SetWizardButtons(buttons_);
        break;
    case PSN_WIZNEXT:
        Validate(GetPageWindow());
        break;
    case PSN_HELP:
        OnHelp();
        break;
    default:
        break;
    }
    return 0;
}

void AccountWizardPage::OnHelp() { OpenHelp(GetPageWindow(), helpTopic_); }
