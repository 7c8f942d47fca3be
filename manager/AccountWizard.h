#pragma once

class EditParent;
class IQueue;

// The account wizard, the one editor of a POP3 or IMAP account: name, server and login, (IMAP)
// the mailbox, interval, rules and actions, one page each. It works on the account it is given,
// which changes only when the user finishes, and then all at once; Cancel leaves it untouched.
// True when the user finished. Throws Exception for an account of another kind.
bool RunAccountWizard(IQueue& queue, EditParent* parent);

// Makes RunAccountWizard the wizard that IQueue::RunWizard runs.
void RegisterAccountWizard();
