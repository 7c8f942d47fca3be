/*
 * Registers one editor each for PrintBody and PrintAttachments with ActionEditors. Each editor
 * wraps the edit parent in a ParentWindow, ignores the context and opens that action's dialog,
 * returning whether OK was chosen.
 */
#include "manager/PrintActionEditors.h"

#include "common/actions/ActionEditors.h"
#include "manager/PrintAttachmentsDialog.h"
#include "manager/PrintBodyDialog.h"
#include "manager/windows/ParentWindow.h"

void RegisterPrintActionEditors() {
    ActionEditors::Register<PrintBody>([](PrintBody& action, EditParent* parent, const ActionEditContext*) {
        return EditPrintBody(action, ParentWindow(parent));
    });
    ActionEditors::Register<PrintAttachments>(
        [](PrintAttachments& action, EditParent* parent, const ActionEditContext*) {
            return EditPrintAttachments(action, ParentWindow(parent));
        });
}
