#pragma once
#include "manager/AccountWizardPage.h"

class Rules;

// The account's rules: whether they apply, whether all or any must match, and the rules
// themselves. The editor, its mode and its button are usable only while the rules apply; their
// contents are written back either way.
class RulesPage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 9;
    static constexpr int kAddRule = 1003;
    static constexpr int kMode = 1007;
    static constexpr int kApply = 1010;
    static constexpr int kEditor = 1032;
    static constexpr int kModeLabel = 1036;
    static constexpr int kMatchLabel = 1037;

    explicit RulesPage(Rules& rules);

    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void EnableRules();
};
