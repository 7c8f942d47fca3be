#pragma once
#include <string>

// Shows validation messages in a dialog or wizard page.
class IValidationMessageHandler {
public:
    virtual void ShowMessage(const std::wstring& text) = 0;
    // Removes the newest message; called only while one is shown.
    virtual void HideMessage() = 0;
    virtual ~IValidationMessageHandler() = default;
};
