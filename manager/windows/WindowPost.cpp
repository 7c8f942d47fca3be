#include "manager/windows/WindowPost.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/CWnd.h"

#include <QMetaObject>
#include <QWidget>

#include <mutex>
#include <utility>

// The window, forgotten under the lock when it is destroyed: a worker that holds the lock keeps
// the window from going while it queues its call, and one that comes later finds nothing.
struct WindowPost::Target {
    std::mutex lock;
    QWidget* window = nullptr;
};

WindowPost::WindowPost() = default;

WindowPost::WindowPost(QWidget* window) : target_(std::make_shared<Target>()) {
    target_->window = window;
    if (!window) return;
    std::weak_ptr<Target> weak = target_;
    QObject::connect(window, &QObject::destroyed, [weak] {
        if (auto target = weak.lock()) {
            std::lock_guard<std::mutex> hold(target->lock);
            target->window = nullptr;
        }
    });
}

bool WindowPost::Post(std::function<void(QWidget* window)> call) const {
    if (!target_) return false;
    std::lock_guard<std::mutex> hold(target_->lock);
    QWidget* window = target_->window;
    if (!window) return false;
    // The window is the call's context: a call still queued when the window goes is dropped.
    return QMetaObject::invokeMethod(
        window, [window, call = std::move(call)] { Guarded([&] { call(window); }); }, Qt::QueuedConnection);
}

bool WindowPost::PostCommand(int id) const {
    return Post([id](QWidget* window) {
        CWinApp* app = GetApp();
        if (CWnd* object = app ? app->Lookup(window) : nullptr) object->DispatchCommand(id, 0);
    });
}
