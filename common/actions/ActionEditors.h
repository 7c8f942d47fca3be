#pragma once
#include "common/actions/IAction.h"

#include <functional>
#include <typeindex>

// The editors of the action kinds. The manager registers one per editable kind when it starts;
// the service registers none, so the model and the service link no user interface.
class ActionEditors {
public:
    using Editor = std::function<bool(IAction& action, EditParent* parent, const ActionEditContext* context)>;

    template <class Kind>
    static void Register(std::function<bool(Kind& action, EditParent* parent, const ActionEditContext* context)> editor) {
        Register(std::type_index(typeid(Kind)),
                 [editor = std::move(editor)](IAction& action, EditParent* parent, const ActionEditContext* context) {
                     return editor(static_cast<Kind&>(action), parent, context);
                 });
    }
    static void Register(std::type_index kind, Editor editor);
    static void Unregister(std::type_index kind);

    // Runs the editor registered for the action's kind. Throws when there is none.
    static bool Edit(IAction& action, EditParent* parent, const ActionEditContext* context);
};
