/*
 * Asks over the owner window, with Yes and No buttons and an exclamation icon, whether an action
 * that deletes server messages may be added; only IDYES gives true.
 */
#include "manager/DeleteConfirmation.h"

#include "manager/windows/Commands.h"
#include "manager/windows/DesktopServices.h"

bool ConfirmDeleteAction(QWidget* owner) {
    return Desktop().MessageBox(owner,
                                L"Using this action will permanently delete messages from the server. Are you sure "
                                L"you want to add this action?",
                                L"Delete Message Confirmation", DesktopServices::Buttons::YesNo,
                                DesktopServices::Icon::Exclamation) == IDYES;
}
