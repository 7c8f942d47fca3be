#pragma once
#include "manager/windows/RoutedWindow.h"

#include <QWizard>

class Wizard;

// The Qt window of one run of a Wizard.
class WizardWindow : public RoutedWindow<QWizard> {
public:
    WizardWindow(Wizard* wizard, QWidget* parent);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Wizard* wizard_;
};
