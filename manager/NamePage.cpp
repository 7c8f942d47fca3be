/*
 * Builds the account wizard's name page. The constructor registers the page template once, ties
 * the edit field to the caller's name string, and adds a validator that refuses a blank name with
 * a message. OnInitDialog finds the wizard around the page and queues a call that centres it over
 * its owner's window, since the wizard's size is final only later.
 */
#include "manager/NamePage.h"

#include "base/Exception.h"
#include "manager/HelpTopics.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/TemplateBuilder.h"
#include "base/SystemErrorText.h"

#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QWizard>
#include <QWidget>

namespace {

void RegisterNamePageTemplate() {
    if (DialogTemplates::IsRegistered(NamePage::kTemplate)) return;
    DialogTemplates::Register(NamePage::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"Account");
        group.Label(L"Name:", NamePage::kName);
        group.Edit(NamePage::kName);
        b.Stretch();
    });
}

// Over the owner's middle; without an owner the desktop's placement stays.
void CentreOverOwner(QWidget* wizard) {
    // The owner is the wizard's parent widget; its top-level window gives the area to centre over.
    QWidget* owner = wizard->parentWidget();
    if (!owner) return;
    const QRect over = owner->window()->frameGeometry();
    const QRect size = wizard->frameGeometry();
    // Integer halves of the size difference. For example, an owner frame at left 100 and 800 wide
    // with a wizard 400 wide puts the wizard's left edge at 100 + 200 = 300.
    wizard->move(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
}

}  // namespace

NamePage::NamePage(std::wstring title, std::wstring& name)
    : AccountWizardPage(kTemplate, std::move(title), PSWIZB_NEXT, help::kNamePage) {
    RegisterNamePageTemplate();
    AddDataTransfer(MakeDataTransfer(&name, kName));
    AddValidator(std::make_shared<NotBlankValidator>(kName, this, L"Enter a name to describe this account."));
}

bool NamePage::OnInitDialog() {
    // QPointer turns null if the wizard is destroyed, which the queued call checks again before
    // using it.
    QPointer<QWidget> wizard = WizardOf(GetPageWindow());
    // A page that is not inside a wizard is an error, and nothing further is set up.
    if (!wizard) throw Exception(platform::errors::kControlNotFound, 31, L"accountwizard");
    // The wizard has its final size only once it is shown.
    QMetaObject::invokeMethod(
        wizard, [wizard] { Guarded([&] { if (wizard) CentreOverOwner(wizard); }); }, Qt::QueuedConnection);
    return AccountWizardPage::OnInitDialog();
}
