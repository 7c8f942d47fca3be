#pragma once
#include "common/actions/IAction.h"
#include "common/IObject.h"

#include <string>

class Config;

// One mail account that the service polls.
class IQueue : public IObject {
public:
    bool IsEditable() const override { return true; }

    // Counts the interval down by one minute and checks the mailbox when it has run out.
    virtual void Tick(bool trace, Config& config) = 0;
    // Checks the mailbox now and starts the interval again. Errors of the check are logged, not thrown.
    // True when the check went through to the last message; false when it was put off, ended by an
    // error or a stop request, or stopped at a message kept on the server for the next check.
    virtual bool Process(bool trace, Config& config) = 0;
    virtual const std::wstring& GetAccountName() const = 0;
    // The manager's account wizard (see QueueWizard); true when the user finished it.
    virtual bool RunWizard(EditParent* parent) = 0;
};
