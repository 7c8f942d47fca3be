#pragma once
#include "manager/windows/Dialog.h"

class ProgressThread;

// "Account validation": a moving bar while a worker runs. The worker ends the dialog with OK when
// its work is done. Cancel asks the worker to stop and the dialog ends with Cancel once it has;
// meanwhile the dialog keeps drawing and says so.
class ProgressDialog : public Dialog {
public:
    static constexpr int kTemplate = 148;
    static constexpr int kProgress = 1042;
    static constexpr int kText = 1043;

    // `thread` is not owned; it outlives the dialog.
    ProgressDialog(QWidget* parent, ProgressThread* thread);

    // Gives the worker the window and starts it.
    bool OnInitDialog() override;
    // Only the worker's end counts: Enter does nothing while it runs.
    void OnOK() override;
    void OnCancel() override;

private:
    ProgressThread* thread_;
    bool cancelling_ = false;
};
