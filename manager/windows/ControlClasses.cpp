/*
 * Keeps a registry from names to factories for custom control classes in a function-local static
 * map. The map is made on first use with the notification control already in it, and Create looks
 * a name up and builds a ControlWindow with its factory.
 */
#include "manager/windows/ControlClasses.h"

#include "base/Exception.h"
#include "manager/windows/NotificationControl.h"
#include "base/SystemErrorText.h"

#include <map>
#include <utility>

namespace {
// Used on the window thread only.
std::map<std::wstring, ControlWindow::Factory>& Classes() {
    static std::map<std::wstring, ControlWindow::Factory> classes{
        {L"Notification Control", [](QWidget* window) { return std::make_unique<NotificationControl>(window); }},
    };
    return classes;
}
}  // namespace

void ControlClasses::Register(const std::wstring& className, ControlWindow::Factory factory) {
    // operator[] adds the name or overwrites its factory.
    Classes()[className] = std::move(factory);
}

bool ControlClasses::IsRegistered(const std::wstring& className) { return Classes().count(className) != 0; }

ControlWindow* ControlClasses::Create(const std::wstring& className, const std::wstring& text, QWidget* parent,
                                      std::uint32_t line, std::wstring_view source) {
    const auto found = Classes().find(className);
    // The caller's line and source go into the exception, so the error points at the caller.
    if (found == Classes().end()) throw Exception(platform::errors::kWindowClassNotFound, line, source);
    return new ControlWindow(found->second, text, parent);
}
