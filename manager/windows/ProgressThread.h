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
    // True once the body has posted its end: the OK that the dialog then receives is the
    // worker's, not the user's Enter.
    bool HasPostedEnd() const { return ended_; }

protected:
    void SetSuccess(bool success) { success_ = success; }
    // Ends the dialog with OK; never waits.
    void PostEnd() {
        ended_ = true;
        dialog_.PostCommand(IDOK);
    }

private:
    WindowPost dialog_;
    std::atomic<bool> success_{false};
    std::atomic<bool> ended_{false};
};
