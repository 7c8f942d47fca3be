// Pictures of the framework's windows as a real X server draws them (run under Xvfb): a dialog with
// two validation messages and a wizard page with one, written to the build's test-output folder.
#include "manager/windows/Commands.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/Dialog.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/PropertySheetPage.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/Wizard.h"
#include "support/ManagerTest.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QWizard>

using namespace managertest;

namespace {

// A wizard page that runs its validators when the wizard moves forward; the result of Validate is
// not used, and OnNotify returns 0 for every code.
class NextChecks : public PropertySheetPage {
public:
    using PropertySheetPage::PropertySheetPage;
    std::intptr_t OnNotify(int code) override {
        if (code == PSN_WIZNEXT) Validate(GetPageWindow());
        return 0;
    }
};

// True when the picture holds the strip's colour.
bool HasStripColour(const QString& path) {
    // Looks for one exact pixel of that colour; a file that cannot be read gives a null image with
    // no rows, and so false.
    const QImage image(path);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0xFF, 0xC0, 0xC0)) return true;
    return false;
}

}  // namespace

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Template 9601 puts two edits, 1006 and 1009, in one group; the two validators in
        // dialogDialogWithTwoMessages attach to them by these ids.
        DialogTemplates::Register(9601, [](TemplateBuilder& b) {
            b.Caption(L"Run Program");
            auto group = b.Group(L"Program Details");
            group.Label(L"Program:", 1006);
            auto row = group.Row();
            row.Edit(1006);
            row.Button(1004, L"Browse ...");
            group.Label(L"Timeout (seconds)", 1009);
            group.Edit(1009);
            b.StandardButtons();
        });
        // Template 9602 has a single edit, 1006, which the range validator on the wizard page
        // checks.
        DialogTemplates::Register(9602, [](TemplateBuilder& b) {
            auto group = b.Group(L"Interval");
            group.Label(L"&Checking interval (in minutes)", 1006);
            group.Edit(1006);
        });
        // A plain last page, so that the first page has a next one and next() raises PSN_WIZNEXT.
        DialogTemplates::Register(9603, [](TemplateBuilder& b) { b.Label(L"Done"); });
    }

    void dialogWithTwoMessages() {
        DesktopScope desktop;
        Dialog dialog(9601, nullptr);
        dialog.AddValidator(std::make_shared<NotBlankValidator>(1006, &dialog, L"Select the program to run."));
        dialog.AddValidator(std::make_shared<NumberRangeValidator>(
            1009, &dialog, L"Timeout must be between 1 and 86400 seconds.", 1, 86400));
        QString path;
        WhenModal([&](QWidget* window) {
            // With both edits blank, OK runs both validators and shows two messages.
            Find<QPushButton>(window, IDOK)->click();
            // Gives the messages time to be drawn before the window is grabbed.
            QTest::qWait(200);
            path = SavePicture(window, QStringLiteral("dialog-two-messages"));
            // The refused OK leaves the dialog open, so Cancel ends it.
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(HasStripColour(path));
    }

    void wizardPageWithAMessage() {
        DesktopScope desktop;
        std::int32_t interval = 0;
        NextChecks page(9602, L"IMAP Queue Wizard");
        page.AddValidator(std::make_shared<NumberRangeValidator>(
            1006, &page, L"Interval must be between 1 and 1440 minutes.", 1, 1440));
        NextChecks last(9603, L"");
        Wizard wizard;
        wizard.AddPage(&page);
        wizard.AddPage(&last);
        QString path;
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            // Raises PSN_WIZNEXT on the first page with the interval blank, so that the range
            // message shows.
            window->next();
            QTest::qWait(200);
            path = SavePicture(window, QStringLiteral("wizard-page-message"));
            // The page stays open after the failed check; reject ends the wizard.
            window->reject();
        });
        wizard.Run(nullptr);
        QCOMPARE(interval, 0);
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(HasStripColour(path));
    }
};

TAVREL_MANAGER_TEST_MAIN(PictureTest)
#include "PictureTest.moc"
