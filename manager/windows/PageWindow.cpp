/*
 * The Qt page of a PropertySheetPage in a wizard. QWizard's page hooks go to that page, Next asks
 * it through PSN_WIZNEXT, and each page reports the largest size hint among the wizard's pages so
 * the wizard keeps one size.
 */
#include "manager/windows/PageWindow.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/PropertySheetPage.h"

#include <QWizard>

PageWindow::PageWindow(PropertySheetPage* page) : page_(page) {}

void PageWindow::initializePage() { page_->Initialise(); }

// Going back keeps the page as the user left it (Qt's default would reset its fields).
void PageWindow::cleanupPage() {}

bool PageWindow::validatePage() {
    page_->SetMessageResult(0);
    const bool handled = Guarded([this] { page_->OnNotify(PSN_WIZNEXT); });
    // Next is refused when the handler threw or set the result to -1; the result is reset first so
    // that an earlier -1 does not linger.
    return handled && page_->GetMessageResult() != -1;
}

QSize PageWindow::sizeHint() const { return Largest(false); }

QSize PageWindow::minimumSizeHint() const { return Largest(true); }

QSize PageWindow::OwnHint(bool minimum) const {
    return minimum ? QWizardPage::minimumSizeHint() : QWizardPage::sizeHint();
}

QSize PageWindow::Largest(bool minimum) const {
    QSize largest = OwnHint(minimum);
    if (const QWizard* wizard = this->wizard()) {
        for (const int id : wizard->pageIds()) {
            if (const auto* page = dynamic_cast<const PageWindow*>(wizard->page(id)); page && page != this)
                largest = largest.expandedTo(page->OwnHint(minimum));
        }
    }
    return largest;
}
