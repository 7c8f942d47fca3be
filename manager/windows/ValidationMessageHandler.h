#pragma once
#include "manager/windows/IValidationMessageHandler.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;
class Validator;

// The validators of one dialog or wizard page, and the messages they show: each failure is a strip
// 20 pixels high at the top of the window, the newest on top, and the window (for a page, the
// wizard) grows by 20 pixels for each one. Removing them gives the height back exactly.
class ValidationMessageHandler : public IValidationMessageHandler {
public:
    ValidationMessageHandler();
    ~ValidationMessageHandler() override;

    void AddValidator(std::shared_ptr<Validator> validator);
    // Removes the messages of an earlier attempt, then runs every validator, also after a failure,
    // so that every failing input shows its message. True when all passed.
    bool ValidateAll();
    void HideAll();

    void ShowMessage(const std::wstring& text) override;
    void HideMessage() override;

    // Once a check has failed, a change of a field that a validator checks runs the validators
    // again, so that a message goes as soon as its field is mended (a file chosen with Browse, for
    // one) and comes back when it is not. For dialogs, whose validators are quick local checks.
    void RecheckOnChange(QWidget* window);

    // The dialog or page whose controls the validators read; set when it is initialised.
    void SetValidationWindow(QWidget* window);
    QWidget* GetValidationWindow() const { return window_; }
    // The texts of the messages shown, newest first.
    std::vector<std::wstring> ShownMessages() const;

private:
    QWidget* Host() const;
    void FitHost();

    std::vector<std::shared_ptr<Validator>> validators_;
    std::vector<QPointer<QWidget>> strips_;
    QPointer<QWidget> window_;
    int baseHeight_ = 0;
    // A check of this window has failed: its messages follow the fields (RecheckOnChange).
    bool failed_ = false;
};
