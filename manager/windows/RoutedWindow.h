#pragma once
#include "manager/windows/Boundary.h"
#include "manager/windows/CWnd.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <utility>

// What every framework window shares, whatever Qt class it is: the object it reports to.
class RoutedBase {
public:
    virtual ~RoutedBase() = default;
    void Detach() { owner_ = nullptr; }

protected:
    explicit RoutedBase(CWnd* owner) : owner_(owner) {}
    CWnd* owner_;
};

// A Qt window whose events go to its CWnd, each inside the boundary.
template <class Base>
class RoutedWindow : public Base, public RoutedBase {
public:
    template <class... Arguments>
    explicit RoutedWindow(CWnd* owner, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), RoutedBase(owner) {}

    ~RoutedWindow() override {
        if (CWnd* owner = std::exchange(owner_, nullptr)) Guarded([owner] { owner->OnDestroy(); });
    }

protected:
    bool event(QEvent* event) override {
        bool handled = false;
        if (owner_ && event->type() != QEvent::Paint) Guarded([&] { handled = owner_->WndProc(event); });
        return handled || Base::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        Base::paintEvent(event);
        if (!owner_) return;
        QPainter painter(this);
        GuardedPaint([&] { owner_->OnPaint(painter); });
    }
};
