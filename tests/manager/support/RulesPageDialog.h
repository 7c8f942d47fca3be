/*
 * A test dialog shaped like the rules page. RegisterTemplate has to run before any instance is
 * built, since it registers the editor's control classes and the template that the constructor
 * loads by kTemplate. The constructor binds the rules' Enabled flag to the check box and the rules
 * themselves to the editor through data transfers. Switch keeps the editor and its button in step
 * with the box, once after the base initialisation and again on each click of the box.
 */
#pragma once
#include "common/rules/Rules.h"
#include "manager/RulesControl.h"
#include "manager/RulesDataTransfer.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/Dialog.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"

namespace managertest {

// A dialog with the controls and the behaviour of the account wizard's rules page: the check box
// switches the rules editor and its button, and "Add Rule" adds a row and shows the end.
class RulesPageDialog : public Dialog {
public:
    static constexpr int kTemplate = 9701;
    static constexpr int kApply = 1010;
    static constexpr int kEditor = 1032;
    static constexpr int kAddRule = 1003;

    static void RegisterTemplate() {
        RegisterRulesControlClasses();
        DialogTemplates::Register(kTemplate, [](TemplateBuilder& b) {
            b.Caption(L"Rules");
            auto group = b.Group(L"Rules");
            group.CheckBox(kApply, L"&Apply rules to new messages.");
            group.Custom(RulesControl::kClassName, kEditor);
            group.Button(kAddRule, L"Add &Rule");
            b.StandardButtons();
        });
    }

    explicit RulesPageDialog(Rules& rules) : Dialog(kTemplate, nullptr) {
        AddDataTransfer(MakeDataTransfer(&rules.Enabled(), kApply));
        AddDataTransfer(std::make_shared<RulesDataTransfer>(&rules, kEditor));
    }
    bool OnInitDialog() override {
        const bool result = Dialog::OnInitDialog();
        Switch();
        return result;
    }
    void OnCommand(int id, int) override {
        if (id == kApply) Switch();
        // Add Rule scrolls to the end so that the new row is in view.
        if (id == kAddRule) {
            Editor()->AddRow();
            Editor()->ScrollToEnd();
        }
    }
    RulesControl* Editor() { return GetControl<RulesControl>(GetHwnd(), kEditor); }

private:
    // Unchecking the box disables both the editor and Add Rule.
    void Switch() {
        const bool on = IsChecked(GetDlgItem(kApply));
        GetDlgItem(kEditor)->setEnabled(on);
        GetDlgItem(kAddRule)->setEnabled(on);
    }
};

}  // namespace managertest
