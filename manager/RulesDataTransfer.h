#pragma once
#include "manager/windows/IDataTransfer.h"

#include <memory>
#include <string>
#include <vector>

class IRule;
class Rules;

// An account's rule list bound to the rules editor: one row per rule when the page opens, the list
// rebuilt from the rows when the user confirms. A row the user did not change gives back the very
// rule it was filled from. A rule the four fields cannot show (a constant rule, a header rule on
// another header than "Subject" or on "From" or "To", an address rule on another header, a test
// text outside the five) is shown read-only with its description and kept as it is. Comparison
// texts are taken whole, as typed.
class RulesDataTransfer : public IDataTransfer {
public:
    RulesDataTransfer(Rules* rules, int control);
    RulesDataTransfer(const RulesDataTransfer&) = delete;
    RulesDataTransfer& operator=(const RulesDataTransfer&) = delete;

    // Adds the rows (the editor is left disabled, for its owner to enable).
    void ToControl(QWidget* window) override;
    // Throws "Unknown field" for a row whose field is none of the four; the rules are then unchanged.
    void FromControl(QWidget* window) override;
    void KeepSetting() override;
    void RestoreSetting() override;

private:
    Rules* rules_;
    int control_;
    std::vector<std::shared_ptr<IRule>> kept_;
};

// How a rule reads in a read-only row, e.g. Header "X-Priority" is equal to "1".
std::wstring DescribeRule(const IRule& rule);
