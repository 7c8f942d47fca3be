/*
 * Throws the failure for an action whose kind has no work to run.
 */
#include "common/actions/ActionRunNotBuilt.h"

#include "base/Exception.h"

void ThrowRunNotBuilt(const IAction& action) {
    throw Exception(L"Running the action \"" + action.GetName(false) + L"\" is not built yet", TV_HERE);
}
