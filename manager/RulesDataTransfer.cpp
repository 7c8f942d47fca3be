/*
 * Moves rules between a Rules list and the rows of a RulesControl. ToControl adds one row per rule
 * and fills it through Fill when the rule's kind, field and test fit the lists. It records the
 * rule as the row's source, or makes the row read-only with DescribeRule's text. FromControl
 * builds the whole new list first, either a row's source or a rule made by RuleFromRow, and only
 * then replaces the list. KeepSetting and RestoreSetting copy the shared pointers out and back.
 */
#include "manager/RulesDataTransfer.h"

#include "base/Exception.h"
#include "common/rules/RuleTests.h"
#include "common/rules/Rules.h"
#include "base/Strings.h"
#include "manager/RuleControl.h"
#include "manager/RulesControl.h"

namespace {

// Only whether rule_tests::Apply gives a value for the test text counts; the outcome of the test
// on empty strings is not used.
bool IsKnownTest(const std::wstring& test) { return rule_tests::Apply(test, L"", L"").has_value(); }

std::wstring DescribeTest(const std::wstring& test) {
    if (IsKnownTest(test)) return ToLower(test);
    return L"(unknown test \"" + test + L"\")";
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Fills an editable row from a rule the lists can show; false when they cannot.
bool Fill(RuleControl& row, const IRule& rule) {
    // Only "From" and "To" fit the field list for address rules; any other field or an unknown
    // test gives false, and the row becomes read-only. The Set calls throw "Item not found" when a
    // list lacks the text.
    if (auto* address = dynamic_cast<const RuleEmailAddress*>(&rule)) {
        const std::wstring& field = address->GetHeaderField();
        if ((field != L"From" && field != L"To") || !IsKnownTest(address->GetTest())) return false;
        row.SetComparison(address->GetComparisonText());
        row.SetTest(address->GetTest());
        row.SetField(field);
        return true;
    }
    if (auto* body = dynamic_cast<const RuleBody*>(&rule)) {
        if (!IsKnownTest(body->GetTest())) return false;
        row.SetField(L"Body");
        row.SetTest(body->GetTest());
        row.SetComparison(body->GetComparisonText());
        return true;
    }
    // Header rules fit only on "Subject".
    if (auto* header = dynamic_cast<const RuleHeader*>(&rule)) {
        if (header->GetHeaderField() != L"Subject" || !IsKnownTest(header->GetTest())) return false;
        row.SetField(L"Subject");
        row.SetTest(header->GetTest());
        row.SetComparison(header->GetComparisonText());
        return true;
    }
    return false;
}

// The field alone chooses the kind of rule; test and comparison go in as the row shows them. Any
// other field, including an empty one when nothing is selected, throws.
std::shared_ptr<IRule> RuleFromRow(const RuleControl& row) {
    const std::wstring field = row.GetField();
    const std::wstring test = row.GetTest();
    const std::wstring comparison = row.GetComparison();
    if (field == L"From" || field == L"To") return std::make_shared<RuleEmailAddress>(field, test, comparison);
    if (field == L"Subject") return std::make_shared<RuleHeader>(L"Subject", test, comparison);
    if (field == L"Body") return std::make_shared<RuleBody>(test, comparison);
    throw Exception(L"Unknown field", 105, L"datatransfer");
}

}  // namespace

std::wstring DescribeRule(const IRule& rule) {
    if (dynamic_cast<const RuleTrue*>(&rule)) return L"Always true: every message passes this rule";
    if (dynamic_cast<const RuleFalse*>(&rule)) return L"Always false: no message passes this rule";
    if (auto* address = dynamic_cast<const RuleEmailAddress*>(&rule)) {
        return L"Addresses in " + Quoted(address->GetHeaderField()) + L" " + DescribeTest(address->GetTest()) + L" " +
               Quoted(address->GetComparisonText());
    }
    if (auto* header = dynamic_cast<const RuleHeader*>(&rule)) {
        return L"Header " + Quoted(header->GetHeaderField()) + L" " + DescribeTest(header->GetTest()) + L" " +
               Quoted(header->GetComparisonText());
    }
    if (auto* body = dynamic_cast<const RuleBody*>(&rule)) {
        return L"Body " + DescribeTest(body->GetTest()) + L" " + Quoted(body->GetComparisonText());
    }
    return L"A rule of another kind";
}

RulesDataTransfer::RulesDataTransfer(Rules* rules, int control) : rules_(rules), control_(control) {}

void RulesDataTransfer::ToControl(QWidget* window) {
    auto* editor = GetControl<RulesControl>(window, control_);
    for (auto rule = rules_->Begin(); rule != rules_->End(); ++rule) {
        RuleControl* row = editor->AddRow();
        const bool editable = Fill(*row, **rule);
        // The source is set after Fill, because SetSource takes the texts shown then as the
        // unchanged state. A read-only row cannot be edited, so it stays unchanged and gives back
        // its rule as it is.
        row->SetSource(*rule);
        if (!editable) row->ShowReadOnly(DescribeRule(**rule));
    }
    // Left disabled; RulesPage::EnableRules turns it on from the check box.
    editor->GetWindow()->setEnabled(false);
}

void RulesDataTransfer::FromControl(QWidget* window) {
    auto* editor = GetControl<RulesControl>(window, control_);
    // Collected before Clear, so a throw from RuleFromRow leaves the list untouched.
    std::vector<std::shared_ptr<IRule>> rules;
    for (unsigned i = 0; i < editor->GetRowCount(); ++i) {
        const RuleControl* row = editor->GetRow(i);
        rules.push_back(row->IsUnchanged() ? row->GetSource() : RuleFromRow(*row));
    }
    rules_->Clear();
    for (auto& rule : rules) rules_->Add(std::move(rule));
}

// Pointers are copied, so RestoreSetting brings back the same rule objects in the same order, not
// a snapshot of their state.
void RulesDataTransfer::KeepSetting() { kept_.assign(rules_->Begin(), rules_->End()); }

void RulesDataTransfer::RestoreSetting() {
    rules_->Clear();
    for (const auto& rule : kept_) rules_->Add(rule);
}
