/*
 * Runs one modal Qt window per DoModal call: it builds the window from the registered template,
 * routes control commands through DispatchCommand and tears the window down when exec returns.
 * Bound settings go into the controls in OnInitDialog and come back only through OnOK after
 * validation. EndDialog records the first result and ends the window's loop, queued when the loop
 * is not yet running.
 */
#include "manager/windows/Dialog.h"

#include "base/Exception.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/DialogWindow.h"
#include "manager/windows/QtText.h"
#include "base/SystemErrorText.h"

#include <QMetaObject>

Dialog::Dialog(int resourceId, QWidget* owner) : resourceId_(resourceId) { parent_ = owner; }

Dialog::~Dialog() = default;

std::intptr_t Dialog::DoModal() {
    std::intptr_t result = 0;
    Guarded([&] {
        // dialog_ is set only during a run, so a second DoModal while one runs (from a handler)
        // throws instead of building a second window.
        if (dialog_) throw Exception(L"CDialog::Create ... Window already exists");
        QWidget* owner = parent_ ? parent_->window() : nullptr;
        auto* window = new DialogWindow(this, owner);
        dialog_ = window;
        ended_ = false;
        // Runs on every way out of the block, a throw included: it detaches and clears dialog_ and
        // points validation away before deleting the window, so nothing later reaches a deleted
        // window.
        struct Cleanup {
            Dialog* dialog;
            ~Cleanup() {
                QDialog* window = dialog->dialog_;
                dialog->Detach();
                dialog->dialog_ = nullptr;
                dialog->SetValidationWindow(nullptr);
                delete window;
            }
        } cleanup{this};
        Attach(window);
        window->setWindowModality(Qt::WindowModal);
        DialogTemplates::Build(resourceId_, window);
        if (!title_.empty()) window->setWindowTitle(ToQt(title_));
        ConnectControlCommands(window, [this](int id, int code) { DispatchCommand(id, code); });
        SetValidationWindow(window);
        RecheckOnChange(window);
        // A failure here ends the initialisation early; the dialog opens all the same.
        Guarded([this] { OnInitDialog(); });
        // Gives the code passed to done(); when a throw reaches the outer Guarded before this,
        // result stays 0.
        result = window->exec();
    });
    return result;
}

QWidget* Dialog::GetDlgItem(int id) const {
    QWidget* control = FindControl(dialog_, id);
    if (!control) throw Exception(platform::errors::kControlNotFound, 208, L"dialog");
    return control;
}

void Dialog::DispatchCommand(int id, int code) {
    switch (id) {
    case IDOK: OnOK(); break;
    case IDCANCEL: OnCancel(); break;
    case IDHELP: OnHelp(); break;
    default: OnCommand(id, code); break;
    }
}

void Dialog::OnClose() { OnCancel(); }

void Dialog::OnHelp() { throw Exception(L"Help not implemented in " + GetWindowText()); }

void Dialog::EndDialog(std::intptr_t result) {
    QPointer<QDialog> window = dialog_;
    if (!window || ended_) return;
    ended_ = true;
    const int code = static_cast<int>(result);
    if (window->isVisible()) {
        window->done(code);
    } else {
        // Before the dialog's loop runs (from OnInitDialog), ending at once would leave exec()
        // waiting on a hidden window: end it once the loop has started.
        QMetaObject::invokeMethod(window, [window, code] { window->done(code); }, Qt::QueuedConnection);
    }
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnOK() {
    if (!ValidateAll()) return;
    FromControls(transfers_, dialog_);
    EndDialog(IDOK);
}

bool Dialog::OnInitDialog() {
    ToControls(transfers_, dialog_);
    return true;
}
