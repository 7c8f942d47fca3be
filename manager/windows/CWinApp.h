#pragma once
#include <map>

class CWnd;
class QWidget;

// The framework's application object: there is one per program, made after the QApplication and
// before any window. It knows which framework object each window belongs to and runs the event
// loop.
class CWinApp {
public:
    using WindowMap = std::map<const QWidget*, CWnd*>;

    // Throws Exception "Error!  An instance of CWinApp (or a class derived from CWinApp) is already
    // running" when an application object exists, and "The window framework has not been
    // successfully initialised." when there is no QApplication.
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    // Destroys the framework windows that are still alive.
    virtual ~CWinApp();

    // Runs the event loop until the program is told to quit; returns the quit code.
    int RunMessageLoop();

    // Window → object, one entry per bound window. An entry goes when its window is destroyed (so
    // a new window at the same address is never taken for the old one) or with its object.
    const WindowMap& GetWindowMap() const { return windows_; }
    void Bind(QWidget* window, CWnd* object);
    void UnbindObject(const CWnd* object);
    CWnd* Lookup(const QWidget* window) const;

private:
    WindowMap windows_;
};

// The application object, or null while there is none.
CWinApp* GetApp();

// Ends the event loop with `code` once the current event has been handled.
void PostQuitMessage(int code);
