/*
 * Fills the default prototypes that the manager offers when it makes a new action or account,
 * choosing the set by the list number; the order here is the index order that GetAt and Create
 * use.
 */
#include "manager/KindList.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"

KindList::KindList(int list) {
    // Both action lists start with the same seven actions in the same order, so indexes 0 to 6
    // name the same kind in either list; only the IMAP list has index 7, the move action.
    if (list == kPop3Actions || list == kImapActions) {
        prototypes_ = {std::make_shared<PrintBody>(),   std::make_shared<PrintAttachments>(),
                       std::make_shared<DeleteMessage>(), std::make_shared<Sound>(),
                       std::make_shared<RunProgram>(),  std::make_shared<SaveMessage>(),
                       std::make_shared<ForwardMessage>()};
        if (list == kImapActions) prototypes_.push_back(std::make_shared<MoveIMAPMessage>());
    } else if (list == kAccounts) {
        // Any other list number matches no branch and leaves prototypes_ empty, so GetCount is 0.
        prototypes_ = {std::make_shared<Pop3Queue>(), std::make_shared<IMAPQueue>()};
    }
}
