#include "manager/windows/WizardWindow.h"

#include "manager/windows/Commands.h"
#include "manager/windows/PropertySheetPage.h"
#include "manager/windows/Wizard.h"

#include <QKeyEvent>
#include <QLayout>
#include <QShowEvent>

WizardWindow::WizardWindow(Wizard* wizard, QWidget* parent) : RoutedWindow<QWizard>(wizard, parent), wizard_(wizard) {}

void WizardWindow::done(int result) {
    if (result != QDialog::Accepted) {
        QWizard::done(result);
        return;
    }
    // Finish: the wizard stays open when the settings cannot all be written.
    if (Guarded([this] { wizard_->Finish(); })) QDialog::done(result);
}

void WizardWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        emit helpRequested();
        return;
    }
    QWizard::keyPressEvent(event);
}

void WizardWindow::showEvent(QShowEvent* event) {
    QWizard::showEvent(event);
    if (event->spontaneous()) return;
    // Qt sizes the wizard before its first page counts in the layout. Every page asks for the room
    // of the largest (PageWindow), so the size that fits the first page fits them all.
    if (QLayout* main = layout()) main->activate();
    resize(size().expandedTo(sizeHint()));
}
