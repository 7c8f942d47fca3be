/*
 * Builds the forward-message dialog from a template registered on first use and binds the four
 * text fields of the settings to their controls, one data transfer each, each linking a settings
 * field to the control of the same id. Help opens the forward-message topic.
 */
#include "manager/ForwardMessageDialog.h"

#include "common/actions/ActionForwardMessage.h"
#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"

#include <QLabel>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

void RegisterForwardMessageDialogTemplate() {
    if (DialogTemplates::IsRegistered(ForwardMessageDialog::kTemplate)) return;
    DialogTemplates::Register(ForwardMessageDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Forward Message");
        auto group = b.Group(L"Reply Details");
        std::vector<QLabel*> labels;
        // Each label is given the id of the edit beside it, as the body's label is below.
        for (const auto& [label, id] : {std::pair{L"To:", ForwardMessageDialog::kTo},
                                        std::pair{L"From:", ForwardMessageDialog::kFrom},
                                        std::pair{L"Subject:", ForwardMessageDialog::kSubject}}) {
            auto row = group.Row();
            labels.push_back(row.Label(label, id));
            row.Edit(id);
        }
        // The three fields start at one column.
        int width = 0;
        // Example: labels 20, 34 and 48 pixels wide all become 48, so the three edits line up
        // after the widest label.
        for (QLabel* label : labels) width = std::max(width, label->sizeHint().width());
        for (QLabel* label : labels) label->setFixedWidth(width);
        group.Label(L"Body:", ForwardMessageDialog::kBody);
        group.MultiLineEdit(ForwardMessageDialog::kBody);
        b.StandardButtons();
    });
}

}  // namespace

ForwardMessageDialog::ForwardMessageDialog(QWidget* owner, ForwardMessageSettings& settings)
    : Dialog(kTemplate, owner) {
    // Registration is skipped when the template is already known, so every dialog can call it.
    RegisterForwardMessageDialogTemplate();
    AddDataTransfer(MakeDataTransfer(&settings.to, kTo));
    AddDataTransfer(MakeDataTransfer(&settings.from, kFrom));
    AddDataTransfer(MakeDataTransfer(&settings.subject, kSubject));
    AddDataTransfer(MakeDataTransfer(&settings.body, kBody));
}

void ForwardMessageDialog::OnHelp() { OpenHelp(GetHwnd(), help::kForwardMessage); }
