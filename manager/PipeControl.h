#pragma once
#include "manager/PipeControlMessenger.h"
#include "manager/TraceMutexHolder.h"
#include "manager/windows/ListCtrl.h"

// The main window's log pane: the service's log lines as the reader receives them, and a context
// menu (right button, menu key or Shift+F10) to copy them, save the service's log file, clear the
// pane and switch the network trace on and off.
class PipeControl : public ListCtrl {
public:
    // Context menu commands.
    static constexpr int kCopyLog = 2012;
    static constexpr int kSaveLog = 2013;
    static constexpr int kClearLog = 2014;
    static constexpr int kTraceNetwork = 2015;

    PipeControl();
    ~PipeControl() override;

    // Once the window exists: the reader starts filling it, and tells `connected` (on the window
    // thread) whenever it reaches the service or loses it.
    void Start(std::function<void(bool connected)> connected = {});
    void Stop();

    // Shows the context menu at a screen position and carries out the command chosen.
    void OnContextMenu(int x, int y);
    // The choice of a command of the context menu.
    void OnMenuChoice(int id);
    void CopyLog();
    // Copies the service's log file where the user chooses; a copy that fails is reported.
    void SaveLog();

    bool IsTracing() const { return trace_.IsHeld(); }

protected:
    void OnCreate() override;

private:
    PipeControlMessenger reader_;
    TraceMutexHolder trace_;
};
