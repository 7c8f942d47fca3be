#pragma once
#include "manager/windows/CWnd.h"

class Config;

// The list of accounts in the main window: one 48-pixel row per account of the configuration,
// drawn from the account itself (its kind's icon and its display name). The list keeps only the
// number of rows; a refill follows the configuration.
class AccountsView : public CWnd {
public:
    static constexpr int kId = 2018;

    AccountsView();

    // Shows the accounts of `config` (kept, not owned) and selects the first one, at the top; with
    // no accounts nothing is selected. Throws Exception when the list cannot be set.
    void Refill(Config& config);
    // The selected row, -1 when none is.
    int GetSelection() const;

    void PreCreate(CreateParams& params) override;

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override;

private:
    Config* config_ = nullptr;
};
