#pragma once
#include <functional>
#include <memory>

class QWidget;

// How a worker thread reaches a window: it queues a call that the window thread runs later, inside
// the boundary, and never waits for it, so that the window thread may wait for the worker without
// a deadlock. A call for a window that has gone is dropped, as a message to a destroyed window is.
class WindowPost {
public:
    WindowPost();
    // Made on the window thread.
    explicit WindowPost(QWidget* window);

    // Any thread. False when the window is gone (the call is dropped).
    bool Post(std::function<void(QWidget* window)> call) const;
    // Queues the command `id` (notification code 0) to the window's framework object.
    bool PostCommand(int id) const;

private:
    struct Target;
    std::shared_ptr<Target> target_;
};
