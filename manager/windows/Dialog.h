#pragma once
#include "manager/windows/CWnd.h"
#include "manager/windows/TransferList.h"
#include "manager/windows/ValidationMessageHandler.h"

#include <cstdint>
#include <string>

class QDialog;

// A modal dialog made from a template (DialogTemplates). Each run builds a fresh window from the
// template and deletes it afterwards, so nothing of an earlier run stays. The dialog is modal to
// its owner's window only, so a help window opened from it stays usable. Every exception raised
// while it handles an event is shown, and the dialog stays open.
class Dialog : public CWnd, public ValidationMessageHandler {
public:
    Dialog(int resourceId, QWidget* owner);
    ~Dialog() override;

    // Runs the dialog; the result given to EndDialog (IDOK after OK, IDCANCEL after Cancel), or 0
    // when the dialog could not run.
    std::intptr_t DoModal();
    void SetTitle(const std::wstring& title) { title_ = title; }
    void AddDataTransfer(std::shared_ptr<IDataTransfer> transfer) { transfers_.push_back(std::move(transfer)); }
    // The control `id`; throws the system-error Exception (source dialog, line 208) when there is
    // none.
    QWidget* GetDlgItem(int id) const;

    // OK, Cancel and Help before any other command.
    void DispatchCommand(int id, int code) override;
    // The close box is Cancel.
    void OnClose() override;
    // The base throws "Help not implemented in " followed by the caption.
    virtual void OnHelp();
    // Ends the run with `result`.
    virtual void EndDialog(std::intptr_t result);
    virtual void OnCancel();
    // Runs the validators; when they pass, writes every bound setting (all or none) and ends with
    // IDOK.
    virtual void OnOK();
    // Before the dialog shows: the bound values into the controls. Derived dialogs fill their
    // lists first, then call this.
    virtual bool OnInitDialog();

    int GetResourceId() const { return resourceId_; }

private:
    int resourceId_;
    std::wstring title_;
    TransferList transfers_;
    QPointer<QDialog> dialog_;
    // Set by the first EndDialog of a run: a command still queued (a worker's OK after Cancel)
    // does not change the result.
    bool ended_ = false;
};
