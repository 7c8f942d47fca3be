/*
 * Keeps the single registered account wizard: Register replaces it, and Run calls it or throws
 * when none exists.
 */
#include "service/accounts/QueueWizard.h"

#include "base/Exception.h"

#include <utility>

namespace {
// Built on first use.
QueueWizard::Wizard& Registered() {
    static QueueWizard::Wizard wizard;
    return wizard;
}
}  // namespace

void QueueWizard::Register(Wizard wizard) { Registered() = std::move(wizard); }

bool QueueWizard::Run(IQueue& queue, EditParent* parent) {
    if (!Registered()) throw Exception(L"No account wizard in this program", TV_HERE);
    return Registered()(queue, parent);
}
