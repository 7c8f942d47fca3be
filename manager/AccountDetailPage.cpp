/*
 * Builds the account details page. It registers the layout once and binds the server, account
 * name, password and secure check box to the given AccountDetails fields. It then adds not-blank
 * checks for the account name and the server. The transfers keep pointers to those fields, so the
 * details must outlive the page.
 */
#include "manager/AccountDetailPage.h"

#include "manager/HelpTopics.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/StringDataTransfer.h"
#include "manager/windows/TemplateBuilder.h"
#include "service/accounts/AccountDetails.h"

namespace {

void RegisterAccountDetailPageTemplate() {
    using Page = AccountDetailPage;
    if (DialogTemplates::IsRegistered(Page::kTemplate)) return;
    DialogTemplates::Register(Page::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"Account Details", Page::kGroup);
        group.Label(L"&Mail Server:", Page::kServer);
        group.Edit(Page::kServer);
        group.Label(L"&Account Name:", Page::kAccount);
        group.Edit(Page::kAccount);
        group.Label(L"&Password:", Page::kPassword);
        group.PasswordEdit(Page::kPassword);
        group.CheckBox(Page::kSecure, L"Use secure connection");
        b.Stretch();
    });
}

}  // namespace

AccountDetailPage::AccountDetailPage(AccountDetails& details)
    : AccountWizardPage(kTemplate, L"", PSWIZB_BACK | PSWIZB_NEXT, help::kAccountDetailPage) {
    RegisterAccountDetailPageTemplate();
    AddDataTransfer(MakeDataTransfer(&details.server, kServer));
    AddDataTransfer(MakeDataTransfer(&details.account, kAccount));
    // The password goes through StringDataTransfer with Spaces::Keep, so spaces at its ends stay;
    // the other fields use MakeDataTransfer.
    AddDataTransfer(std::make_shared<StringDataTransfer>(&details.password, kPassword, StringDataTransfer::Spaces::Keep));
    AddDataTransfer(MakeDataTransfer(&details.secure, kSecure));
    AddValidator(std::make_shared<NotBlankValidator>(kAccount, this, L"Enter the name of your email account."));
    AddValidator(std::make_shared<NotBlankValidator>(kServer, this, L"Enter the address of your mail server."));
}
