/*
 * Edits the configuration's SMTP fields. The constructor ties each control to its Config member
 * through data transfers, and the password is kept exactly as typed. The user name and password
 * fields are enabled only while the authentication box is ticked, which is set at start and again
 * on each click of the box. EditOptions runs the dialog modally and saves the configuration after
 * OK.
 */
#include "manager/OptionsDialog.h"

#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/StringDataTransfer.h"
#include "manager/windows/TemplateBuilder.h"
#include "service/accounts/Config.h"

namespace {

void RegisterOptionsDialogTemplate() {
    if (DialogTemplates::IsRegistered(OptionsDialog::kTemplate)) return;
    DialogTemplates::Register(OptionsDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Options");
        auto group = b.Group(L"SMTP Server");
        group.Label(L"SMTP Server:", OptionsDialog::kServer);
        group.Edit(OptionsDialog::kServer);
        group.CheckBox(OptionsDialog::kSecure, L"Use secure connection");
        group.CheckBox(OptionsDialog::kAuthenticate, L"Authenticate user");
        group.Label(L"User name:", OptionsDialog::kUserName);
        group.Edit(OptionsDialog::kUserName);
        group.Label(L"Password:", OptionsDialog::kPassword);
        group.PasswordEdit(OptionsDialog::kPassword);
        b.StandardButtons();
    });
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner, Config& config) : Dialog(kTemplate, owner) {
    RegisterOptionsDialogTemplate();
    AddDataTransfer(MakeDataTransfer(&config.smtpServer, kServer));
    // The check boxes take the config's secure and authenticated flags through the same
    // MakeDataTransfer as the text fields.
    AddDataTransfer(MakeDataTransfer(&config.smtpSecure, kSecure));
    AddDataTransfer(MakeDataTransfer(&config.smtpAuthenticated, kAuthenticate));
    AddDataTransfer(MakeDataTransfer(&config.smtpUserName, kUserName));
    // The password exactly as typed: spaces at its ends are part of it.
    AddDataTransfer(
        std::make_shared<StringDataTransfer>(&config.smtpPassword, kPassword, StringDataTransfer::Spaces::Keep));
}

bool OptionsDialog::OnInitDialog() {
    // UpdateAuthenticationFields reads the box's state, so it runs after the base initialisation;
    // the base result is passed on unchanged.
    const bool result = Dialog::OnInitDialog();
    UpdateAuthenticationFields();
    return result;
}

void OptionsDialog::OnCommand(int id, int code) {
    // Only clicks on the authentication box count; other commands are ignored.
    if (id == kAuthenticate && code == BN_CLICKED) UpdateAuthenticationFields();
}

void OptionsDialog::OnHelp() { OpenHelp(GetHwnd(), help::kOptions); }

void OptionsDialog::UpdateAuthenticationFields() {
    const bool on = IsChecked(GetDlgItem(kAuthenticate));
    // Disabling a field leaves its text in place, so it still reaches the configuration on OK.
    GetDlgItem(kUserName)->setEnabled(on);
    GetDlgItem(kPassword)->setEnabled(on);
}

bool EditOptions(QWidget* owner, Config& config) {
    OptionsDialog dialog(owner, config);
    if (dialog.DoModal() != IDOK) return false;
    // A failing save is reported over the owner, and the function still returns true because the
    // dialog was accepted.
    Guarded([&] { SaveConfig(config); }, owner);
    return true;
}
