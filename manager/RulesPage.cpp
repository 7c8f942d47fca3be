/*
 * Sets up the account wizard's rules page. It registers the page template and the editor classes,
 * and binds the apply check box, the mode list and the rule editor to the Rules through three data
 * transfers. The editor, the mode controls and Add Rule are enabled only while the check box is
 * checked.
 */
#include "manager/RulesPage.h"

#include "base/Exception.h"
#include "common/rules/Rules.h"
#include "manager/HelpTopics.h"
#include "manager/RulesControl.h"
#include "manager/RulesDataTransfer.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Control.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"
#include "base/SystemErrorText.h"

#include <QComboBox>

namespace {

void RegisterRulesPageTemplate() {
    // Runs before the template check, so the editor classes are registered even when the template
    // already is.
    RegisterRulesControlClasses();
    if (DialogTemplates::IsRegistered(RulesPage::kTemplate)) return;
    DialogTemplates::Register(RulesPage::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"Rules");
        group.CheckBox(RulesPage::kApply, L"&Apply rules to new messages.");
        auto mode = group.Row();
        mode.Label(L"Process messages if", 0, RulesPage::kModeLabel);
        mode.DropDownList(RulesPage::kMode);
        mode.Label(L"rules match:", 0, RulesPage::kMatchLabel);
        mode.Stretch();
        group.Custom(RulesControl::kClassName, RulesPage::kEditor);
        auto buttons = group.Row();
        buttons.Button(RulesPage::kAddRule, L"Add &Rule");
        buttons.Stretch();
    });
}

// A missing control throws kControlNotFound.
QWidget* PageControl(QWidget* page, int id) {
    QWidget* control = FindControl(page, id);
    if (!control) throw Exception(platform::errors::kControlNotFound, 209, L"accountwizard");
    return control;
}

}  // namespace

RulesPage::RulesPage(Rules& rules) : AccountWizardPage(kTemplate, L"", PSWIZB_BACK | PSWIZB_NEXT, help::kRulesPage) {
    RegisterRulesPageTemplate();
    AddDataTransfer(MakeDataTransfer(&rules.Enabled(), kApply));
    AddDataTransfer(MakeDataTransfer(&rules.Mode(), kMode));
    AddDataTransfer(std::make_shared<RulesDataTransfer>(&rules, kEditor));
}

bool RulesPage::OnInitDialog() {
    // Index 0: every rule must match; index 1: one suffices.
    auto* mode = qobject_cast<QComboBox*>(PageControl(GetPageWindow(), kMode));
    // The two entries and the default index 0 are set before the base class's initialisation runs.
    AddListEntry(mode, L"all");
    AddListEntry(mode, L"any");
    mode->setCurrentIndex(0);
    const bool result = AccountWizardPage::OnInitDialog();
    // Last, so the enabled state follows the check box as it stands after initialisation.
    EnableRules();
    return result;
}

void RulesPage::OnCommand(int id, int) {
    if (id == kApply) EnableRules();
    if (id == kAddRule) {
        auto* editor = GetControl<RulesControl>(GetPageWindow(), kEditor);
        // AddRow does not move the view, so the view is scrolled to the end to show the new row:
        // with 5 rows, to position 1.
        editor->AddRow();
        editor->ScrollToEnd();
    }
}

void RulesPage::EnableRules() {
    QWidget* page = GetPageWindow();
    const bool on = IsChecked(PageControl(page, kApply));
    // Disabling the editor also disables its rows.
    for (int id : {kEditor, kAddRule, kMode, kModeLabel, kMatchLabel}) PageControl(page, id)->setEnabled(on);
}
