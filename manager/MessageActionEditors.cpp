/*
 * Registers with ActionEditors an edit function for each message action kind. Four kinds go
 * through RegisterDialog, which opens the kind's dialog on its fields. The move action also gets
 * the edit context's mailbox list, and the delete action only asks for confirmation. Each function
 * returns true only when the user accepted.
 */
#include "manager/MessageActionEditors.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionEditors.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "manager/DeleteConfirmation.h"
#include "manager/ForwardMessageDialog.h"
#include "manager/MoveIMAPMessageDialog.h"
#include "manager/RunProgramDialog.h"
#include "manager/SaveMessageFileDialog.h"
#include "manager/SoundDialog.h"
#include "manager/windows/Commands.h"
#include "manager/windows/ParentWindow.h"

namespace {

// The kind's dialog over its own fields, which change only on OK.
template <class Kind, class KindDialog>
void RegisterDialog() {
    // The edit context goes unused here; the result is true only for OK.
    ActionEditors::Register<Kind>([](Kind& action, EditParent* parent, const ActionEditContext*) {
        KindDialog dialog(ParentWindow(parent), action.Fields());
        return dialog.DoModal() == IDOK;
    });
}

}  // namespace

void RegisterMessageActionEditors() {
    RegisterDialog<Sound, SoundDialog>();
    RegisterDialog<SaveMessage, SaveMessageFileDialog>();
    RegisterDialog<RunProgram, RunProgramDialog>();
    RegisterDialog<ForwardMessage, ForwardMessageDialog>();
    ActionEditors::Register<MoveIMAPMessage>(
        [](MoveIMAPMessage& action, EditParent* parent, const ActionEditContext* context) {
            // With no context the dialog gets no mailbox list and offers only the stored folder.
            // The list lives in the context, which outlives the modal dialog made and destroyed
            // inside this call.
            MoveIMAPMessageDialog dialog(ParentWindow(parent), action.Fields(), context ? &context->mailboxes : nullptr);
            return dialog.DoModal() == IDOK;
        });
    // DeleteMessage asks only while it is new, and remembers the answer Yes itself.
    ActionEditors::Register<DeleteMessage>(
        [](DeleteMessage&, EditParent* parent, const ActionEditContext*) { return ConfirmDeleteAction(ParentWindow(parent)); });
}
