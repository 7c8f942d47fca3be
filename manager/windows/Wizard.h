#pragma once
#include "manager/windows/CWnd.h"

#include <cstdint>
#include <vector>

class PropertySheetPage;

// Runs pages as a modal wizard over a parent window. Next validates the page being left (as the
// page decides in its PSN_WIZNEXT); Back removes that page's messages; Finish writes the settings
// of every page the user has shown, all of them or none; Cancel writes nothing.
class Wizard : public CWnd {
public:
    Wizard();
    ~Wizard() override;

    // The page is not owned and must outlive the run.
    void AddPage(PropertySheetPage* page) { pages_.push_back(page); }
    // 1 when the user finished, 0 when the wizard was cancelled.
    std::intptr_t Run(QWidget* parent);

    void OnClose() override;

private:
    friend class WizardWindow;
    void PageChanged(int id);
    // Writes the shown pages' settings; throws (after putting them back) when one fails.
    void Finish();

    std::vector<PropertySheetPage*> pages_;
    int current_ = -1;
};
