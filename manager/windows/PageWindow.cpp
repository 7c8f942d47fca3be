#include "manager/windows/PageWindow.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/PropertySheetPage.h"

PageWindow::PageWindow(PropertySheetPage* page) : page_(page) {}

void PageWindow::initializePage() { page_->Initialise(); }

// Going back keeps the page as the user left it (Qt's default would reset its fields).
void PageWindow::cleanupPage() {}

bool PageWindow::validatePage() {
    page_->SetMessageResult(0);
    const bool handled = Guarded([this] { page_->OnNotify(PSN_WIZNEXT); });
    return handled && page_->GetMessageResult() != -1;
}
