#pragma once
#include <QWizardPage>

class PropertySheetPage;

// The Qt window of a wizard page for one run of the wizard. Every page asks for the room of the
// largest page of its wizard, so that the wizard keeps one size from page to page: Qt sizes it for
// the first page and grows it as a larger one is shown.
class PageWindow : public QWizardPage {
public:
    explicit PageWindow(PropertySheetPage* page);

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize OwnHint(bool minimum) const;
    QSize Largest(bool minimum) const;

    PropertySheetPage* page_;
};
