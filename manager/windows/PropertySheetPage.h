#pragma once
#include "common/actions/IAction.h"
#include "manager/windows/TransferList.h"
#include "manager/windows/ValidationMessageHandler.h"

#include <QPointer>

#include <cstdint>
#include <string>

class QWizardPage;
class Wizard;

// One page of a wizard, made from a template like a dialog, with its own data transfers and
// validators; action editors open over it. The object outlives the wizard; its window exists while the wizard runs. A page is
// initialised the first time it is shown; going back and forth keeps what the user typed.
class PropertySheetPage : public ValidationMessageHandler, public EditParent {
public:
    PropertySheetPage(int resourceId, std::wstring title);
    PropertySheetPage(const PropertySheetPage&) = delete;
    PropertySheetPage& operator=(const PropertySheetPage&) = delete;
    ~PropertySheetPage() override;

    void AddDataTransfer(std::shared_ptr<IDataTransfer> transfer) { transfers_.push_back(std::move(transfer)); }

    // First display: the bound values into the controls. Derived pages fill their lists first.
    virtual bool OnInitDialog();
    // The page's window is going (the wizard ended).
    virtual void OnDestroy();
    // A wizard notification: PSN_SETACTIVE when the page becomes current, PSN_WIZNEXT when the user
    // presses Next (a page that checks its input calls Validate here), PSN_WIZBACK after going
    // back from it, PSN_HELP for Help.
    virtual std::intptr_t OnNotify(int code);
    // A command from one of the page's controls.
    virtual void OnCommand(int id, int code);
    // Writes the page's controls into the bound settings (at Finish).
    virtual bool SaveData(QWidget* page);
    // Runs the validators; the page may be left only when they pass (message result 0, else -1).
    virtual bool Validate(QWidget* page);
    // Finish writes the settings of every shown page or of none: each page keeps its settings
    // before the writing starts and puts them back when a page fails.
    virtual void KeepSettings();
    virtual void RestoreSettings();

    QWidget* GetPageWindow() const;
    const std::wstring& GetTitle() const { return title_; }
    int GetResourceId() const { return resourceId_; }
    // True once the page has been shown in the current run of its wizard.
    bool Shown() const { return shown_; }
    // The answer to the notification being handled: -1 keeps the wizard on the page.
    void SetMessageResult(std::intptr_t result) { messageResult_ = result; }
    std::intptr_t GetMessageResult() const { return messageResult_; }
    // The wizard buttons (PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH) this page offers.
    void SetWizardButtons(int buttons);

protected:
    const TransferList& Transfers() const { return transfers_; }

private:
    friend class Wizard;
    friend class PageWindow;
    void Open(QWizardPage* window);
    void Initialise();
    void Close();

    int resourceId_;
    std::wstring title_;
    TransferList transfers_;
    QPointer<QWizardPage> window_;
    bool shown_ = false;
    std::intptr_t messageResult_ = 0;
};
