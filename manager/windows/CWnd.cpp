/*
 * Ties a CWnd object to the Qt widget that is its window and keeps that link through creation and
 * destruction. Create passes the parameters through PreCreate to CreateEx. CreateEx makes the
 * widget through MakeWindow, binds it in the application object, applies the id, caption and
 * geometry, then runs OnCreate and AfterCreate, with errors going to Guarded. window_ is a
 * QPointer, so it reads null once the widget is deleted. Destroy and the destructor detach a
 * routed window before it is deleted.
 */
#include "manager/windows/CWnd.h"

#include "base/Exception.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/QtText.h"
#include "manager/windows/RoutedWindow.h"

#include <QAction>
#include <QCloseEvent>

CWnd::CWnd() {
    if (!GetApp()) ShowExceptionMessage(Exception(L"The window framework has not been successfully initialised."));
}

CWnd::~CWnd() {
    if (QWidget* window = window_) {
        if (auto* routed = dynamic_cast<RoutedBase*>(window)) routed->Detach();
        window_ = nullptr;
        delete window;
    }
    if (CWinApp* app = GetApp()) app->UnbindObject(this);
}

QWidget* CWnd::Create(QWidget* parent) {
    Guarded([&] {
        // PreCreate works on a copy; the base version stores it back into params_, which is what
        // CreateEx then reads.
        CreateParams params = params_;
        PreCreate(params);
        // An explicit parent wins over the one in the parameters.
        if (!parent) parent = params_.parent;
        if (!CreateEx(params_, parent)) throw Exception(L"CWnd::Create ... CreateEx failed");
    });
    return window_;
}

QWidget* CWnd::GetHwnd() const { return window_; }

void CWnd::OnCommand(int, int) {}

void CWnd::PreCreate(CreateParams& params) { params_ = params; }

void CWnd::OnCreate() {}

void CWnd::AfterCreate() {}

void CWnd::OnPaint(QPainter&) {}

bool CWnd::WndProc(QEvent* event) {
    if (event->type() == QEvent::Close) {
        OnClose();
        // The close is accepted only when OnClose left no window, so an override that keeps the
        // window refuses the close.
        event->setAccepted(!window_);
        return true;
    }
    return false;
}

void CWnd::OnClose() { Destroy(); }

void CWnd::OnDestroy() {}

void CWnd::DispatchCommand(int id, int code) { OnCommand(id, code); }

QWidget* CWnd::CreateEx(const CreateParams& params, QWidget* parent) {
    Guarded([&] {
        try {
            // A second CreateEx on a live window is refused, not replaced.
            if (window_) throw Exception(L"CWnd::CreateEx ... Window already exists");
            parent_ = parent;
            QWidget* window = MakeWindow(params, parent);
            if (!window) throw Exception(L"CWnd::Create ... Failed to Create Window");
            Attach(window);
            if (params.id != 0) window->setObjectName(QString::number(params.id));
            if (!params.windowName.empty()) window->setWindowTitle(ToQt(params.windowName));
            // Both sizes must be set: width 300 with height 0 leaves the position and size to the
            // desktop.
            if (params.width != 0 && params.height != 0) window->setGeometry(params.x, params.y, params.width, params.height);
            OnCreate();
            // window_ is checked again because OnCreate may have destroyed the window.
            if (params.visible && window_) window_->show();
            AfterCreate();
        } catch (...) {
            // Drops the parent before the error goes on to Guarded to be shown.
            parent_ = nullptr;
            throw;
        }
    });
    return window_;
}

QWidget* CWnd::MakeWindow(const CreateParams&, QWidget* parent) { return new RoutedWindow<QWidget>(this, parent); }

void CWnd::Attach(QWidget* window) {
    window_ = window;
    if (CWinApp* app = GetApp()) app->Bind(window, this);
}

void CWnd::Detach() {
    if (auto* routed = dynamic_cast<RoutedBase*>(window_.data())) routed->Detach();
    window_ = nullptr;
}

void CWnd::Destroy() {
    // A local QPointer: if OnDestroy deletes the window itself, it turns null and deleteLater is
    // skipped.
    QPointer<QWidget> window = window_;
    if (window) {
        window->hide();
        // OnDestroy now, while the object is whole; the window itself goes after the current event,
        // which may be one of its own.
        if (auto* routed = dynamic_cast<RoutedBase*>(window.data())) routed->Detach();
        window_ = nullptr;
        OnDestroy();
        if (window) window->deleteLater();
    }
    parent_ = nullptr;
}

void CWnd::ShowWindow(bool show) {
    if (window_) window_->setVisible(show);
}

void CWnd::MoveWindow(int x, int y, int width, int height) {
    if (window_) window_->setGeometry(x, y, width, height);
}

std::wstring CWnd::GetWindowText() const { return window_ ? FromQt(window_->windowTitle()) : std::wstring(); }

void CWnd::SetWindowText(const std::wstring& text) {
    if (window_) window_->setWindowTitle(ToQt(text));
}

CWnd* CWnd::GetObjectForHandle(const QWidget* window) {
    // Null stands for this object's own window.
    if (!window) return this;
    CWinApp* app = GetApp();
    return app ? app->Lookup(window) : nullptr;
}

void CWnd::ConnectCommand(QAction* action, int id) {
    // The action is the connection's context, so the connection ends with the action.
    QObject::connect(action, &QAction::triggered, action, [this, id] { Guarded([&] { DispatchCommand(id, 0); }); });
}
