#pragma once
#include <exception>
#include <utility>

class Exception;
class QWidget;

// No exception may leave a handler into Qt: its widget libraries are built without unwind tables,
// so one that crosses them corrupts the event loop. Every slot, event override, paint routine,
// wizard-page override and call posted by a worker runs inside Guarded, which shows what it caught
// and lets the window go on.

// The box for an Exception: its text, no owner, no caption, OK.
void ShowExceptionMessage(const Exception& exception);

// Shows the exception in flight (call inside a catch block): an Exception with
// ShowExceptionMessage (owned by `owner` when given), a standard one with the caption
// "Error std::exception", anything else as "An unknown exception has occured".
void ShowCurrentException(QWidget* owner = nullptr);

// Shows a caught exception later, from the event loop: for paint routines, which must not run a
// modal loop of their own.
void PostException(std::exception_ptr exception, QWidget* owner = nullptr);

// Runs `body`; returns false when it threw, after showing what it threw.
template <class Body>
bool Guarded(Body&& body, QWidget* owner = nullptr) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ShowCurrentException(owner);
        return false;
    }
}

// The same for paint routines: the box comes after the paint has ended.
template <class Body>
bool GuardedPaint(Body&& body, QWidget* owner = nullptr) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        PostException(std::current_exception(), owner);
        return false;
    }
}
