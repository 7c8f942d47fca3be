#pragma once
#include "manager/windows/ControlWindow.h"

#include <cstdint>
#include <string>
#include <string_view>

// The custom control classes by name, so that templates can place them. "Notification Control"
// (the validation strip) is always there; the account wizard registers the rules editor's two.
class ControlClasses {
public:
    // Registering a class again replaces its factory; it does no harm.
    static void Register(const std::wstring& className, ControlWindow::Factory factory);
    static bool IsRegistered(const std::wstring& className);
    // A new control window of the class. Throws the system-error Exception (`line`, `source`)
    // when the class is not registered.
    static ControlWindow* Create(const std::wstring& className, const std::wstring& text, QWidget* parent,
                                 std::uint32_t line, std::wstring_view source);
};
