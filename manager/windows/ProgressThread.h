#pragma once
#include "manager/windows/Commands.h"
#include "manager/windows/Thread.h"
#include "manager/windows/WindowPost.h"

#include <atomic>

class QWidget;

// A worker that runs while a progress dialog is shown: the dialog gives it its window and resumes
// it; the body posts OK to the dialog when its work is done, successful or not; Cancel asks the
// body to stop early.
class ProgressThread : public Thread {
public:
    ProgressThread();

    virtual void Cancel() = 0;

    void SetDialog(QWidget* dialog) { dialog_ = WindowPost(dialog); }
    bool Succeeded() const { return success_; }

protected:
    void SetSuccess(bool success) { success_ = success; }
    // Ends the dialog with OK; never waits.
    void PostEnd() const { dialog_.PostCommand(IDOK); }

private:
    WindowPost dialog_;
    std::atomic<bool> success_{false};
};
