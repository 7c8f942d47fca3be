#pragma once
#include "manager/windows/PropertySheetPage.h"

// What every page of the account wizard does with the wizard's notifications: it offers its own
// buttons when it becomes current, checks its input on Next and opens its help topic on Help.
class AccountWizardPage : public PropertySheetPage {
public:
    // `buttons` are PSWIZB_ flags; a page without a help topic passes 0 and handles Help itself.
    AccountWizardPage(int resourceId, std::wstring title, int buttons, int helpTopic);

    std::intptr_t OnNotify(int code) override;

protected:
    virtual void OnHelp();

private:
    int buttons_;
    int helpTopic_;
};
