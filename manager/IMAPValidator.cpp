#include "manager/IMAPValidator.h"

#include "base/Exception.h"
#include "manager/IMAPThread.h"
#include "manager/ProgressDialog.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "base/SystemErrorText.h"

IMAPValidator::IMAPValidator(int accountControl, int passwordControl, int serverControl, int secureControl,
                             std::vector<std::wstring>* mailboxes, IValidationMessageHandler* handler)
    : Validator(0),
      accountControl_(accountControl),
      passwordControl_(passwordControl),
      serverControl_(serverControl),
      secureControl_(secureControl),
      handler_(handler),
      mailboxes_(mailboxes) {}

QWidget* IMAPValidator::ControlOf(QWidget* window, int id) const {
    QWidget* control = FindControl(window, id);
    if (!control) throw Exception(platform::errors::kControlNotFound, TV_HERE);
    return control;
}

bool IMAPValidator::Validate(QWidget* window) {
    // Texts exactly as typed: spaces at the ends of a password are part of it.
    AccountDetails account;
    account.server = GetControlText(ControlOf(window, serverControl_));
    account.account = GetControlText(ControlOf(window, accountControl_));
    account.password = GetControlText(ControlOf(window, passwordControl_));
    account.secure = IsChecked(ControlOf(window, secureControl_));

    IMAPThread thread(account, true);
    ProgressDialog dialog(window, &thread);
    if (dialog.DoModal() != IDOK) return false;
    if (thread.Succeeded()) {
        // Each check gives the whole list: replacing it keeps every name once however often the
        // user goes back and checks again.
        if (mailboxes_) *mailboxes_ = thread.GetMailboxes();
        return true;
    }
    // Shown detail first, so that the message strip lies above it.
    if (!thread.GetDetail().empty()) handler_->ShowMessage(thread.GetDetail());
    handler_->ShowMessage(thread.GetMessage());
    return false;
}
