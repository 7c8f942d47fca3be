/*
 * Keeps the validators of one dialog or page and the message strips shown on it. ValidateAll
 * clears the strips of the last attempt and runs every validator against window_. ShowMessage puts
 * a new strip at the top of the window's "NotificationArea" box layout, and HideMessage takes the
 * newest one away. FitHost then sets the host's height to the height it had before the first strip
 * plus the heights of the strips still alive; for a page, the host is the wizard.
 * SetValidationWindow must name a window that has that area before any message is shown.
 */
#include "manager/windows/ValidationMessageHandler.h"

#include "base/Exception.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/ControlClasses.h"
#include "manager/windows/Controls.h"
#include "manager/windows/NotificationControl.h"
#include "manager/windows/Validator.h"
#include "base/SystemErrorText.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWizard>
#include <QWizardPage>

#include <set>
#include <utility>

namespace {

// Only direct children are searched. A null window, a window with no such child, or a layout that
// is not a box layout all give null.
QBoxLayout* MessageArea(QWidget* window) {
    auto* area = window ? window->findChild<QWidget*>(QStringLiteral("NotificationArea"), Qt::FindDirectChildrenOnly)
                        : nullptr;
    return area ? qobject_cast<QBoxLayout*>(area->layout()) : nullptr;
}

// Makes the layouts from the message area up to the window take the strips in at once, so that
// the window's minimum size is current before it is resized (Qt would otherwise do it later, and
// a shrinking window would stop at the old minimum).
void Relayout(QWidget* area) {
    // The first pass stops below the window, and the second pass includes it, so the window's own
    // minimum is recomputed from the invalidated layouts.
    for (QWidget* w = area; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->layout()) w->layout()->invalidate();
        w->updateGeometry();
    }
    for (QWidget* w = area; w; w = w->parentWidget()) {
        if (w->layout()) w->layout()->activate();
        if (w->isWindow()) break;
    }
}

}  // namespace

ValidationMessageHandler::ValidationMessageHandler() = default;

ValidationMessageHandler::~ValidationMessageHandler() = default;

void ValidationMessageHandler::AddValidator(std::shared_ptr<Validator> validator) {
    validators_.push_back(std::move(validator));
}

bool ValidationMessageHandler::ValidateAll() {
    HideAll();
    bool result = true;
    // The call comes before `&&` so that it still runs once result is false: with validators
    // giving false, true, false, all three run and each failing one shows its message.
    for (const auto& validator : validators_) result = validator->Validate(window_) && result;
    // Only a change of window clears this, so a later passing run keeps the rechecks connected.
    if (!result) failed_ = true;
    return result;
}

void ValidationMessageHandler::HideAll() {
    while (!strips_.empty()) HideMessage();
}

QWidget* ValidationMessageHandler::Host() const {
    if (qobject_cast<QWizardPage*>(window_.data())) {
        // A page outside a wizard, or one WizardOf gives no wizard for, falls back to the page
        // itself.
        if (QWizard* wizard = WizardOf(window_)) return wizard;
    }
    return window_;
}

void ValidationMessageHandler::FitHost() {
    // The layouts are brought up to date first so that the minimum height shrinks with the strips
    // before the resize.
    if (QBoxLayout* area = MessageArea(window_)) Relayout(area->parentWidget());
    if (QWidget* host = Host()) {
        int strips = 0;
        // A strip already deleted elsewhere is null and counts 0. With a base of 400 and two
        // strips of 20, the height is 440; after one is hidden, 420. The width is kept.
        for (const auto& strip : strips_)
            if (strip) strips += strip->height();
        host->resize(host->width(), baseHeight_ + strips);
    }
}

void ValidationMessageHandler::ShowMessage(const std::wstring& text) {
    QBoxLayout* area = MessageArea(window_);
    if (!area) throw Exception(platform::errors::kControlNotFound, 218, L"validator");
    // The base is taken only while no strip is shown, so it is the height without any message.
    if (strips_.empty()) baseHeight_ = Host()->height();
    QWidget* strip = ControlClasses::Create(L"Notification Control", text, area->parentWidget(), 218, L"validator");
    // A long message takes as many lines as it needs across the page.
    const int width = area->parentWidget()->contentsRect().width();
    strip->setFixedHeight(NotificationControl::HeightFor(text, strip->font(), width));
    // Index 0 puts the newest strip on top, while strips_ keeps them in the order shown: the back
    // is the newest.
    area->insertWidget(0, strip);
    strip->show();
    strips_.push_back(strip);
    FitHost();
}

void ValidationMessageHandler::HideMessage() {
    // Only the newest strip goes. If it was already destroyed, the host is only refitted.
    if (strips_.empty()) return;
    QPointer<QWidget> strip = strips_.back();
    strips_.pop_back();
    if (strip) {
        if (QBoxLayout* area = MessageArea(window_)) area->removeWidget(strip);
        // At once, not later: a nested event loop (the progress dialog's) would keep it alive.
        delete strip.data();
    }
    FitHost();
}

void ValidationMessageHandler::RecheckOnChange(QWidget* window) {
    const auto recheck = [this] {
        Guarded([this] {
            // The validators run again only after a failure, so editing a field never brings up
            // messages before the first check.
            if (failed_) ValidateAll();
        });
    };
    // Several validators may watch one field: one recheck per change of it.
    std::set<QWidget*> watched;
    for (const auto& validator : validators_) {
        QWidget* control = FindControl(window, validator->GetControlId());
        // A control without a match in window is null. It is inserted once and fails every cast,
        // so it gets no connection, and neither does a control of any other class.
        if (!watched.insert(control).second) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // window is the connection's context, so the connection ends when the window is
            // destroyed.
            QObject::connect(edit, &QLineEdit::textChanged, window, recheck);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            QObject::connect(text, &QPlainTextEdit::textChanged, window, recheck);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            QObject::connect(list, &QComboBox::currentTextChanged, window, recheck);
        }
    }
}

void ValidationMessageHandler::SetValidationWindow(QWidget* window) {
    if (window_ != window) {
        // The strips are only forgotten, not deleted: they remain children of the old window's
        // widgets. baseHeight_ is taken again at the next first strip.
        strips_.clear();
        failed_ = false;
    }
    window_ = window;
}

std::vector<std::wstring> ValidationMessageHandler::ShownMessages() const {
    std::vector<std::wstring> texts;
    for (auto it = strips_.rbegin(); it != strips_.rend(); ++it) {
        // Iterating in reverse gives the newest first. A strip that is gone, or is not a
        // ControlWindow around a NotificationControl, adds nothing.
        if (auto* window = dynamic_cast<ControlWindow*>(it->data())) {
            if (auto* strip = dynamic_cast<NotificationControl*>(window->GetControl())) texts.push_back(strip->GetText());
        }
    }
    return texts;
}
