// Pictures of the two print action dialogs and the printer settings dialog as a real X server
// draws them (run under Xvfb), with the test CUPS server's printers, written to the build's
// test-output folder.
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "manager/PrintAttachmentsDialog.h"
#include "manager/PrintBodyDialog.h"
#include "manager/PrinterSettingsDialog.h"
#include "manager/windows/Commands.h"
#include "platform/print/PrinterSettingsChoices.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>

using namespace managertest;

namespace {

// Takes the picture of the modal window `dialog` shows, then ends it.
QString Picture(Dialog& dialog, const QString& name, QString* title, QStringList* printers = nullptr) {
    QString path;
    // Waits 200 ms so that the window is drawn, reads the title and, when asked, the printer list,
    // saves the picture, then ends the dialog with EndDialog instead of a button, in the same way
    // for all three dialogs.
    WhenModal([&](QWidget* window) {
        QTest::qWait(200);
        *title = window->windowTitle();
        if (printers) {
            auto* list = Find<QComboBox>(window, PrintBodyDialog::kPrinterList);
            for (int i = 0; i < list->count(); ++i) *printers << list->itemText(i);
        }
        path = SavePicture(window, name);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    return path;
}

// A picture must be a non-empty file whose image is wider than 150 and taller than 80 pixels, so a
// collapsed window fails.
void CheckPicture(const QString& path) {
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    const QImage image(path);
    QVERIFY(image.width() > 150 && image.height() > 80);
}

}  // namespace

class PrintDialogPictureTest : public QObject {
    Q_OBJECT

private slots:
    void printDialogsAndPrinterSettings() {
        DesktopScope desktop;
        const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
        // Widens byte by byte, which keeps the name only when the queue name is ASCII.
        const std::wstring pdf(queue.begin(), queue.end());
        QString title;
        QStringList printers;

        PrintBodySettings body;
        body.printername = pdf;
        // Any stored value but 0 chooses the first pages, so the picture shows that choice with 2
        // in the pages field.
        body.printallpages = 1;
        body.pages = 2;
        PrintBodyDialog bodyDialog(nullptr, body);
        CheckPicture(Picture(bodyDialog, QStringLiteral("print-body"), &title, &printers));
        QCOMPARE(title, QStringLiteral("Print Body"));
        QVERIFY(printers.contains(QString::fromStdWString(pdf)));

        PrintAttachmentsSettings attachments;
        // A printer the server lacks, so the attachments picture shows it marked as unavailable.
        attachments.printername = L"gone-printer";
        PrintAttachmentsDialog attachmentsDialog(nullptr, attachments);
        printers.clear();
        CheckPicture(Picture(attachmentsDialog, QStringLiteral("print-attachments"), &title, &printers));
        QCOMPARE(title, QStringLiteral("Print Attachments"));
        QVERIFY(printers.contains(QStringLiteral("gone-printer (unavailable)")));

        // The choices come from the queue's PPD; the settings dialog is built from them.
        auto choices = platform::print::GetPrinterSettingsChoices(queue);
        QVERIFY(choices);
        // A5 is stored so that the settings picture shows a choice other than the printer's
        // default.
        PrinterDevMode settings = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
        PrinterSettingsDialog settingsDialog(nullptr, pdf, *choices, settings);
        CheckPicture(Picture(settingsDialog, QStringLiteral("printer-settings"), &title));
        QCOMPARE(title, QStringLiteral("Printer Settings - ") + QString::fromStdWString(pdf));
        // None of the three dialogs may have shown a message box.
        QVERIFY(desktop->Boxes().empty());
    }
};

TAVREL_MANAGER_TEST_MAIN(PrintDialogPictureTest)
#include "PrintDialogPictureTest.moc"
