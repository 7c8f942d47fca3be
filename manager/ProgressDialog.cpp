/*
 * Drives a ProgressThread from a modal dialog. OnInitDialog gives the worker the window and
 * resumes it. The worker's end arrives as OK, which joins it and ends the dialog with OK, or with
 * Cancel after a cancel. Cancel before the worker has started ends the dialog at once; after that,
 * Cancel only asks the worker to stop and changes the text.
 */
#include "manager/ProgressDialog.h"

#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/ProgressThread.h"
#include "manager/windows/TemplateBuilder.h"

namespace {

void RegisterProgressDialogTemplate() {
    if (DialogTemplates::IsRegistered(ProgressDialog::kTemplate)) return;
    DialogTemplates::Register(ProgressDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Account validation");
        b.Label(L"Checking account details", 0, ProgressDialog::kText);
        b.MarqueeProgress(ProgressDialog::kProgress);
        auto row = b.Row();
        row.Stretch();
        row.Button(IDCANCEL, L"Cancel");
    });
}

}  // namespace

ProgressDialog::ProgressDialog(QWidget* parent, ProgressThread* thread) : Dialog(kTemplate, parent), thread_(thread) {
    RegisterProgressDialogTemplate();
}

bool ProgressDialog::OnInitDialog() {
    // Reset on each showing, so a dialog shown again does not start out cancelling.
    cancelling_ = false;
    const bool result = Dialog::OnInitDialog();
    // The window is given before Resume, so the worker has somewhere to post from its first step.
    thread_->SetDialog(GetHwnd());
    thread_->Resume();
    return result;
}

void ProgressDialog::OnOK() {
    if (!thread_->HasPostedEnd()) return;
    // The worker has posted its end, so this join waits only for the thread to finish.
    thread_->Join();
    EndDialog(cancelling_ ? IDCANCEL : IDOK);
}

void ProgressDialog::OnCancel() {
    // A worker that never started posts nothing.
    if (!thread_->Started()) {
        EndDialog(IDCANCEL);
        return;
    }
    // A second Cancel while waiting does nothing.
    if (cancelling_) return;
    cancelling_ = true;
    SetControlText(GetDlgItem(kText), L"Canceling connection.");
    // Waiting here would freeze the window: the worker's posted end closes the dialog.
    thread_->Cancel();
}
