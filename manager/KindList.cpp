#include "manager/KindList.h"

#include "common/ActionDeleteMessage.h"
#include "common/ActionForwardMessage.h"
#include "common/ActionMoveIMAPMessage.h"
#include "common/ActionPrintAttachments.h"
#include "common/ActionPrintBody.h"
#include "common/ActionRunProgram.h"
#include "common/ActionSaveMessage.h"
#include "common/ActionSound.h"
#include "service/IMAPQueue.h"
#include "service/Pop3Queue.h"

KindList::KindList(int list) {
    if (list == kPop3Actions || list == kImapActions) {
        prototypes_ = {std::make_shared<PrintBody>(),   std::make_shared<PrintAttachments>(),
                       std::make_shared<DeleteMessage>(), std::make_shared<Sound>(),
                       std::make_shared<RunProgram>(),  std::make_shared<SaveMessage>(),
                       std::make_shared<ForwardMessage>()};
        if (list == kImapActions) prototypes_.push_back(std::make_shared<MoveIMAPMessage>());
    } else if (list == kAccounts) {
        prototypes_ = {std::make_shared<Pop3Queue>(), std::make_shared<IMAPQueue>()};
    }
}
