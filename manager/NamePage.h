#pragma once
#include "manager/AccountWizardPage.h"

// The account wizard's first page: the account's display name. It carries the wizard's title and
// centres the wizard over its owner when it opens.
class NamePage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 107;
    static constexpr int kName = 1006;

    NamePage(std::wstring title, std::wstring& name);

    bool OnInitDialog() override;
};
