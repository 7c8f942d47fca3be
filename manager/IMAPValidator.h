#pragma once
#include "manager/windows/Validator.h"

#include <string>
#include <vector>

class IValidationMessageHandler;

// An IMAP account must answer: connects with the account name, password, server and secure
// connection read from four controls, logs in and lists the mailboxes, behind a progress dialog
// that the user may cancel. On success the mailbox list becomes the account's mailboxes; a
// failure shows its message, with the server's or the library's text as a detail below it.
class IMAPValidator : public Validator {
public:
    // `mailboxes` (not owned, may be null) outlives the validator, as does the handler.
    IMAPValidator(int accountControl, int passwordControl, int serverControl, int secureControl,
                  std::vector<std::wstring>* mailboxes, IValidationMessageHandler* handler);

    bool Validate(QWidget* window) override;

private:
    QWidget* ControlOf(QWidget* window, int id) const;

    int accountControl_;
    int passwordControl_;
    int serverControl_;
    int secureControl_;
    IValidationMessageHandler* handler_;
    std::vector<std::wstring>* mailboxes_;
};
