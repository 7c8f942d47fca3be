#pragma once
#include <QWizardPage>

class PropertySheetPage;

// The Qt window of a wizard page for one run of the wizard.
class PageWindow : public QWizardPage {
public:
    explicit PageWindow(PropertySheetPage* page);

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;

private:
    PropertySheetPage* page_;
};
