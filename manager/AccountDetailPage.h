#pragma once
#include "manager/AccountWizardPage.h"

struct AccountDetails;

// The server, the login and the secure flag of an account. The password is kept exactly as typed:
// spaces at its ends are part of it.
class AccountDetailPage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 102;
    static constexpr int kGroup = 1041;
    static constexpr int kServer = 1006;
    static constexpr int kSecure = 1007;
    static constexpr int kAccount = 1008;
    static constexpr int kPassword = 1009;

    explicit AccountDetailPage(AccountDetails& details);
};
