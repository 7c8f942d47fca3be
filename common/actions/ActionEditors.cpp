/*
 * Keeps a process-wide map from an action's dynamic type to its editor. Register replaces any
 * editor already stored for that kind, and Unregister removes it. Edit finds the editor by the
 * action's runtime type, or throws if there is none.
 */
#include "common/actions/ActionEditors.h"

#include "base/Exception.h"

#include <map>
#include <utility>

namespace {
// Filled once by the manager's window thread, read on the same thread.
std::map<std::type_index, ActionEditors::Editor>& Editors() {
    static std::map<std::type_index, ActionEditors::Editor> editors;
    return editors;
}
}  // namespace

void ActionEditors::Register(std::type_index kind, Editor editor) { Editors()[kind] = std::move(editor); }

void ActionEditors::Unregister(std::type_index kind) { Editors().erase(kind); }

bool ActionEditors::Edit(IAction& action, EditParent* parent, const ActionEditContext* context) {
    // typeid on a polymorphic reference yields the most-derived class, so an editor must be
    // registered under that exact class.
    const auto found = Editors().find(std::type_index(typeid(action)));
    if (found == Editors().end()) {
        throw Exception(L"No editor for the action " + action.GetName(false), TV_HERE);
    }
    return found->second(action, parent, context);
}

// Default for kinds that need no editing: reports success without asking.
bool IAction::Edit(EditParent*, const ActionEditContext*) { return true; }
