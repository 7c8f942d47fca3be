/*
 * Runs the pages modally in a WizardWindow that is attached to this object for the length of the
 * run. PageChanged follows the current page: it tells the page entered with PSN_SETACTIVE, and on
 * Back it clears the left page's messages and sends it PSN_WIZBACK. Finish, reached through
 * WizardWindow::done on accept, saves the shown pages all or none.
 */
#include "manager/windows/Wizard.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/PageWindow.h"
#include "manager/windows/PropertySheetPage.h"
#include "manager/windows/QtText.h"
#include "manager/windows/WizardWindow.h"

Wizard::Wizard() = default;

Wizard::~Wizard() = default;

std::intptr_t Wizard::Run(QWidget* parent) {
    // The result stays 0 when Guarded stops an exception before exec returns.
    std::intptr_t result = 0;
    Guarded([&] {
        parent_ = parent;
        auto* window = new WizardWindow(this, parent ? parent->window() : nullptr);
        // Cleanup is declared after the window exists, so its destructor runs on every exit from
        // the lambda, a throw from Open or exec included. It closes the pages, detaches, and then
        // deletes the window together with the page windows it holds.
        struct Cleanup {
            Wizard* wizard;
            QWizard* window;
            ~Cleanup() {
                for (PropertySheetPage* page : wizard->pages_) page->Close();
                wizard->Detach();
                delete window;
            }
        } cleanup{this, window};
        Attach(window);
        window->setWindowModality(Qt::WindowModal);
        window->setWizardStyle(QWizard::ClassicStyle);
        // Pages are initialised once, at their first display, and Back keeps what the user typed.
        window->setOptions(QWizard::IndependentPages | QWizard::HaveHelpButton);
        // Starting at -1 keeps the first page change from being taken as Back.
        current_ = -1;
        for (PropertySheetPage* page : pages_) {
            auto* pageWindow = new PageWindow(page);
            page->Open(pageWindow);
            // addPage gives ids 0, 1, 2 in the order added, so a page id indexes pages_.
            window->addPage(pageWindow);
        }
        QObject::connect(window, &QWizard::currentIdChanged, window,
                         [this](int id) { Guarded([&] { PageChanged(id); }); });
        QObject::connect(window, &QWizard::helpRequested, window, [this] {
            Guarded([&] {
                // Help goes to the current page, and only once a page has been shown.
                if (current_ >= 0) pages_[static_cast<std::size_t>(current_)]->OnNotify(PSN_HELP);
            });
        });
        result = window->exec() == QDialog::Accepted ? 1 : 0;
    });
    return result;
}

void Wizard::OnClose() {
    if (auto* window = dynamic_cast<QWizard*>(GetHwnd())) window->reject();
}

void Wizard::PageChanged(int id) {
    const int previous = current_;
    current_ = id;
    // An id of -1 (no page) or one outside pages_ is only recorded.
    if (id < 0 || static_cast<std::size_t>(id) >= pages_.size()) return;
    // Only a move to a lower id is Back. From page 2 to page 1, page 2 loses its messages and gets
    // PSN_WIZBACK; the page left on a forward move gets nothing here.
    if (previous >= 0 && id < previous) {
        PropertySheetPage* left = pages_[static_cast<std::size_t>(previous)];
        left->HideAll();
        left->OnNotify(PSN_WIZBACK);
    }
    PropertySheetPage* page = pages_[static_cast<std::size_t>(id)];
    // The caption follows the page that has one.
    if (!page->GetTitle().empty()) SetWindowText(page->GetTitle());
    page->OnNotify(PSN_SETACTIVE);
}

void Wizard::Finish() {
    std::vector<PropertySheetPage*> shown;
    // Pages the user never reached keep their stored settings untouched.
    for (PropertySheetPage* page : pages_)
        if (page->Shown()) shown.push_back(page);
    // Every page keeps its settings before any page saves, so a failure on the third page can put
    // back what the first two wrote.
    for (PropertySheetPage* page : shown) page->KeepSettings();
    try {
        for (PropertySheetPage* page : shown) page->SaveData(page->GetPageWindow());
    } catch (...) {
        for (PropertySheetPage* page : shown) page->RestoreSettings();
        // The rethrow makes Guarded in WizardWindow::done fail, so the wizard stays open.
        throw;
    }
}
