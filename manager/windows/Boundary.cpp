/*
 * Turns exceptions into message boxes: ShowCurrentException rethrows the one in flight to sort it
 * by type, and PostException defers that to a zero-delay timer on the application object, so the
 * box opens from the event loop.
 */
#include "manager/windows/Boundary.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/DesktopServices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void ShowExceptionMessage(const Exception& exception) {
    Desktop().MessageBox(nullptr, exception.GetMessage(), L"", DesktopServices::Buttons::Ok,
                         DesktopServices::Icon::None);
}

void ShowCurrentException(QWidget* owner) {
    // A box that itself throws (no display, a failing test script) must not escape either.
    try {
        try {
            // Rethrowing inside the outer try lets one set of catch clauses pick the type, while
            // the outer catch swallows anything the boxes themselves throw.
            throw;
        } catch (const Exception& exception) {
            if (owner) {
                Desktop().MessageBox(owner, exception.GetMessage(), L"", DesktopServices::Buttons::Ok,
                                     DesktopServices::Icon::None);
            } else {
                ShowExceptionMessage(exception);
            }
        } catch (const std::exception& exception) {
            // The text from what() is read as UTF-8 and widened for the box.
            Desktop().MessageBox(owner, ToWide(exception.what(), CP_UTF8), L"Error std::exception",
                                 DesktopServices::Buttons::Ok, DesktopServices::Icon::Error);
        } catch (...) {
            Desktop().MessageBox(owner, L"An unknown exception has occured", L"Tavrel", DesktopServices::Buttons::Ok,
                                 DesktopServices::Icon::Error);
        }
    } catch (...) {
    }
}

void PostException(std::exception_ptr exception, QWidget* owner) {
    // An owner gone meanwhile leaves a box without owner: the error is still worth seeing.
    QPointer<QWidget> guard(owner);
    // The exception_ptr is copied into the lambda, which keeps the exception alive until the timer
    // fires.
    QTimer::singleShot(0, QCoreApplication::instance(), [exception, guard] {
        try {
            std::rethrow_exception(exception);
        } catch (...) {
            ShowCurrentException(guard.data());
        }
    });
}
