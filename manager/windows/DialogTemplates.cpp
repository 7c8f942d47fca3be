/*
 * Keeps the templates in a map from resource number to builder function, and registering a number
 * again replaces the earlier one. Build runs the function on a fresh TemplateBuilder for the
 * window, then adds the stretch and links the buddies once all the controls exist.
 */
#include "manager/windows/DialogTemplates.h"

#include "base/Exception.h"
#include "manager/windows/TemplateBuilder.h"

#include <map>
#include <string>
#include <utility>

namespace {
// Used on the window thread only.
std::map<int, DialogTemplates::Template>& Templates() {
    static std::map<int, DialogTemplates::Template> templates;
    return templates;
}
}  // namespace

void DialogTemplates::Register(int resourceId, Template build) { Templates()[resourceId] = std::move(build); }

bool DialogTemplates::IsRegistered(int resourceId) { return Templates().count(resourceId) != 0; }

void DialogTemplates::Build(int resourceId, QWidget* window) {
    const auto found = Templates().find(resourceId);
    if (found == Templates().end()) {
        throw Exception(L"There is no dialog template " + std::to_wstring(resourceId), TV_HERE);
    }
    TemplateBuilder builder(window);
    found->second(builder);
    // What a window gets beyond its controls' size goes below them.
    builder.Stretch();
    TemplateBuilder::LinkBuddies(window);
}
