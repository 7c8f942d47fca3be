#pragma once
#include <functional>

class QWidget;
class TemplateBuilder;

// The dialog and wizard-page templates of the program, by resource number. Each window of the
// manager registers the template it is made from; a dialog or page builds its controls from it
// every time it opens.
class DialogTemplates {
public:
    using Template = std::function<void(TemplateBuilder& builder)>;

    static void Register(int resourceId, Template build);
    static bool IsRegistered(int resourceId);
    // Builds the template's controls into `window`. Throws Exception when there is no template of
    // that number.
    static void Build(int resourceId, QWidget* window);
};
