/*
 * Finds the Qt window of an EditParent by trying each framework type in turn; any other parent
 * gives null.
 */
#include "manager/windows/ParentWindow.h"

#include "manager/windows/CWnd.h"
#include "manager/windows/PropertySheetPage.h"

QWidget* ParentWindow(EditParent* parent) {
    if (auto* window = dynamic_cast<CWnd*>(parent)) return window->GetHwnd();
    if (auto* page = dynamic_cast<PropertySheetPage*>(parent)) return page->GetPageWindow();
    return nullptr;
}
