/*
 * Runs a wizard page through one run of its wizard. Open builds the page's controls from its
 * template into the window Qt made for it, and Initialise binds the settings at first display.
 * Close calls OnDestroy only for a page that was shown. Leaving the page goes through Validate's
 * message result, and Finish goes through KeepSettings, SaveData and RestoreSettings.
 */
#include "manager/windows/PropertySheetPage.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QWizard>
#include <QWizardPage>

#include <utility>

PropertySheetPage::PropertySheetPage(int resourceId, std::wstring title)
    : resourceId_(resourceId), title_(std::move(title)) {}

PropertySheetPage::~PropertySheetPage() = default;

// The default first display puts every bound value into its control and directs validation
// messages to this page's window.
bool PropertySheetPage::OnInitDialog() {
    ToControls(transfers_, window_);
    SetValidationWindow(window_);
    return true;
}

void PropertySheetPage::OnDestroy() {}

std::intptr_t PropertySheetPage::OnNotify(int) { return 0; }

void PropertySheetPage::OnCommand(int, int) {}

// Writes each transfer straight into its setting; undoing a partial write is left to KeepSettings
// and RestoreSettings around it.
bool PropertySheetPage::SaveData(QWidget* page) {
    for (const auto& transfer : transfers_) transfer->FromControl(page);
    return true;
}

// The answer travels in the message result, not the return value: -1 keeps the wizard on the page.
bool PropertySheetPage::Validate(QWidget*) {
    SetMessageResult(ValidateAll() ? 0 : -1);
    return true;
}

void PropertySheetPage::KeepSettings() { ::KeepSettings(transfers_); }

void PropertySheetPage::RestoreSettings() { ::RestoreSettings(transfers_); }

QWidget* PropertySheetPage::GetPageWindow() const { return window_; }

// Does nothing while the page has no window or that window is not inside a wizard.
void PropertySheetPage::SetWizardButtons(int buttons) {
    QWizard* wizard = WizardOf(window_);
    if (!wizard) return;
    // After the wizard's own update of its buttons for the new page.
    QMetaObject::invokeMethod(
        window_,
        [wizard, buttons] {
            if (auto* back = wizard->button(QWizard::BackButton)) back->setEnabled(buttons & PSWIZB_BACK);
            if (auto* next = wizard->button(QWizard::NextButton)) next->setEnabled(buttons & PSWIZB_NEXT);
            if (auto* finish = wizard->button(QWizard::FinishButton)) finish->setEnabled(buttons & PSWIZB_FINISH);
        },
        Qt::QueuedConnection);
}

void PropertySheetPage::Open(QWizardPage* window) {
    window_ = window;
    // A new run starts unshown, so a page never displayed in this run gets no OnDestroy at Close.
    shown_ = false;
    DialogTemplates::Build(resourceId_, window);
    ConnectControlCommands(window, [this](int id, int code) { OnCommand(id, code); });
}

void PropertySheetPage::Initialise() {
    shown_ = true;
    SetValidationWindow(window_);
    Guarded([this] { OnInitDialog(); });
}

void PropertySheetPage::Close() {
    if (shown_) Guarded([this] { OnDestroy(); });
    // The strips go with the window.
    SetValidationWindow(nullptr);
    window_ = nullptr;
}
