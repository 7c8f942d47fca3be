#pragma once
#include "common/actions/IAction.h"

#include <functional>

class IQueue;

// The account wizard is the manager's. It registers it when it starts; the service registers
// nothing, so the account model links no user interface.
class QueueWizard {
public:
    using Wizard = std::function<bool(IQueue& queue, EditParent* parent)>;

    static void Register(Wizard wizard);
    // Runs the registered wizard. Throws when there is none.
    static bool Run(IQueue& queue, EditParent* parent);
};
