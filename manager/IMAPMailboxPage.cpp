/*
 * Offers the mailboxes listed by the account check in a drop-down list, filled when the page is
 * created and again on activation whenever the wizard's list differs from the one last shown. The
 * chosen name reaches the account through a string data transfer; SaveData skips that transfer
 * when the text is blank, so the stored mailbox stays.
 */
#include "manager/IMAPMailboxPage.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/StringDataTransfer.h"
#include "manager/windows/TemplateBuilder.h"
#include "base/SystemErrorText.h"

#include <QComboBox>

namespace {

void RegisterIMAPMailboxPageTemplate() {
    if (DialogTemplates::IsRegistered(IMAPMailboxPage::kTemplate)) return;
    DialogTemplates::Register(IMAPMailboxPage::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"IMAP Mailbox", IMAPMailboxPage::kGroup);
        group.Label(L"Select the IMAP mailbox to monitor:", IMAPMailboxPage::kMailbox);
        group.DropDownList(IMAPMailboxPage::kMailbox);
        b.Stretch();
    });
}

}  // namespace

IMAPMailboxPage::IMAPMailboxPage(std::wstring& mailbox, const std::vector<std::wstring>* mailboxes)
    : AccountWizardPage(kTemplate, L"", PSWIZB_BACK | PSWIZB_NEXT, 0), mailbox_(mailbox), mailboxes_(mailboxes) {
    RegisterIMAPMailboxPageTemplate();
    AddDataTransfer(std::make_shared<StringDataTransfer>(&mailbox_, kMailbox));
}

bool IMAPMailboxPage::OnInitDialog() {
    Fill();
    return AccountWizardPage::OnInitDialog();
}

std::intptr_t IMAPMailboxPage::OnNotify(int code) {
    // A check run again (Back, then Next on the details page) may have listed other mailboxes.
    if (code == PSN_SETACTIVE && Shown() && *mailboxes_ != shown_) Fill();
    return AccountWizardPage::OnNotify(code);
}

void IMAPMailboxPage::Fill() {
    auto* list = qobject_cast<QComboBox*>(FindControl(GetPageWindow(), kMailbox));
    if (!list) throw Exception(platform::errors::kControlNotFound, TV_HERE);
    // The user's current choice wins over the stored mailbox; while the list is still empty the
    // stored one is used.
    std::wstring wanted = GetControlText(list);
    if (wanted.empty()) wanted = mailbox_;
    list->clear();
    for (const auto& name : *mailboxes_) AddListEntry(list, name);
    shown_ = *mailboxes_;
    // Example: stored Archive with INBOX and Sent listed; Archive is added as a third entry so it
    // can still be chosen.
    if (!mailbox_.empty() && FindListEntry(list, mailbox_) < 0) AddListEntry(list, mailbox_);
    int chosen = FindListEntry(list, wanted);
    // If the earlier choice has gone from the new list, the stored mailbox is selected; when
    // neither is present the index is -1 and nothing is selected.
    if (chosen < 0) chosen = FindListEntry(list, mailbox_);
    list->setCurrentIndex(chosen);
}

bool IMAPMailboxPage::SaveData(QWidget* page) {
    // An account without a mailbox would check nothing: no choice keeps the stored one.
    if (Trim(GetControlText(FindControl(page, kMailbox))).empty()) return true;
    return AccountWizardPage::SaveData(page);
}

void IMAPMailboxPage::OnHelp() { throw Exception(L"Not implemented yet."); }
