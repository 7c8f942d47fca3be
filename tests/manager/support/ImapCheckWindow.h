/*
 * Builds and shows a window with server, account, password and secure-connection controls, hands
 * that window to a validation handler, and attaches an IMAPValidator that reads the four controls
 * by id and fills `mailboxes`. Tests call Fill to put values into the controls and then Check,
 * which runs the handler's validators over the window. Shown then reports the messages the handler
 * displays.
 */
#pragma once
#include "manager/IMAPValidator.h"
#include "manager/windows/Controls.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/ValidationMessageHandler.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace managertest {

// The four controls of an IMAP account's details with the account check on them, validated as a
// wizard page is.
struct ImapCheckWindow {
    static constexpr int kServer = 1006;
    static constexpr int kSecure = 1007;
    static constexpr int kAccount = 1008;
    static constexpr int kPassword = 1009;

    QWidget window;
    ValidationMessageHandler handler;
    std::vector<std::wstring> mailboxes;

    ImapCheckWindow() {
        TemplateBuilder b(&window);
        b.Label(L"&Mail Server:", kServer);
        b.Edit(kServer);
        b.Label(L"&Account Name:", kAccount);
        b.Edit(kAccount);
        b.Label(L"&Password:", kPassword);
        b.PasswordEdit(kPassword);
        b.CheckBox(kSecure, L"Use secure connection");
        TemplateBuilder::LinkBuddies(&window);
        handler.SetValidationWindow(&window);
        handler.AddValidator(
            std::make_shared<IMAPValidator>(kAccount, kPassword, kServer, kSecure, &mailboxes, &handler));
        // Width is fixed at 360; the height comes from the size hint taken after the labels and
        // buddies exist, so every control fits.
        window.resize(360, window.sizeHint().height());
        window.show();
    }

    void Fill(const std::wstring& server, const std::wstring& account, const std::wstring& password, bool secure) {
        SetControlText(FindControl(&window, kServer), server);
        SetControlText(FindControl(&window, kAccount), account);
        SetControlText(FindControl(&window, kPassword), password);
        SetChecked(FindControl(&window, kSecure), secure);
    }
    // Returns the handler's combined result, so a false here means at least one validator, here
    // the IMAP check, rejected the filled values.
    bool Check() { return handler.ValidateAll(); }
    // Newest (topmost) first.
    std::vector<std::wstring> Shown() const { return handler.ShownMessages(); }
};

}  // namespace managertest
