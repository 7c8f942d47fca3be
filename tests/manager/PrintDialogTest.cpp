// The dialogs of the two print actions and the printer settings dialog, against the test CUPS
// server: the printer list as the server has it, the bindings both ways, the validators in order,
// a stored printer the list lacks, Cancel at every level, the choices a queue's PPD offers, and
// the stored choices reaching a real print job.
#include "../docspool/PrintTestSupport.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "manager/PrintActionEditors.h"
#include "manager/PrintAttachmentsDialog.h"
#include "manager/PrintBodyDialog.h"
#include "manager/PrinterNames.h"
#include "manager/PrinterSettingsDialog.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Dialog.h"
#include "platform/print/Printers.h"
#include "message/MessageSupport.h"
#include "service/accounts/Config.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "support/XmlTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

using namespace managertest;

namespace {

// The queue names come from the test CUPS server's settings, so the tests name no printer of their
// own.
QString Pdf() { return QString::fromStdString(tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE")); }
QString Raw() { return QString::fromStdString(tvtest::PeerSetting("TAVREL_CUPS_RAW_QUEUE")); }
std::wstring W(const QString& text) { return text.toStdWString(); }

// Runs `steps` once a modal window other than `outer` is up: for a dialog opened from a dialog.
void WhenInnerModal(QWidget* outer, std::function<void(QWidget*)> steps) {
    // Polls every 5 ms on a timer owned by the application: the inner dialog is opened by a click
    // inside the outer callback, and that click blocks in the inner dialog's modal loop, so the
    // timer must be armed before the click. It skips the outer window and a modal window not yet
    // visible.
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, outer, steps = std::move(steps)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == outer || !modal->isVisible()) return;
        poll->stop();
        // deleteLater because this runs inside the timer's own timeout slot; stop first, so steps
        // run only once.
        poll->deleteLater();
        steps(modal);
    });
    poll->start();
}

QStringList Entries(QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}
QStringList Values(QComboBox* list) {
    QStringList values;
    for (int i = 0; i < list->count(); ++i) values << list->itemData(i).toString();
    return values;
}
// Chooses by item data, not by shown text, and fails the test when no item has that value; the
// QVERIFY2 returns from Choose only.
void Choose(QComboBox* list, const QString& value) {
    const int at = list->findData(value);
    QVERIFY2(at >= 0, qPrintable(value));
    list->setCurrentIndex(at);
}

// Flattens the stored options into name=value strings in the order GetCupsOptions gives them.
QStringList Options(const PrinterDevMode& settings) {
    QStringList options;
    for (const auto& [name, value] : settings.GetCupsOptions())
        options << QString::fromStdString(name + "=" + value);
    return options;
}

// Points the CUPS client at another server for one test, and back afterwards.
class CupsServerOverride {
public:
    explicit CupsServerOverride(const std::string& server) {
        if (const char* old = std::getenv("CUPS_SERVER")) previous_ = old;
        // CUPS_SERVER is set, and cupsSetServer(nullptr) drops the client's chosen server, so the
        // next request takes it from the environment.
        setenv("CUPS_SERVER", server.c_str(), 1);
        cupsSetServer(nullptr);
    }
    ~CupsServerOverride() {
        // Puts back the old value, or removes the variable when there was none, then resets the
        // client again.
        if (previous_) setenv("CUPS_SERVER", previous_->c_str(), 1);
        else unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

private:
    std::optional<std::string> previous_;
};

struct PrintBodyControls {
    QComboBox* printer;
    QRadioButton* all;
    QRadioButton* first;
    QLineEdit* pages;
    QLineEdit* copies;
};
PrintBodyControls Controls(QWidget* window) {
    return {Find<QComboBox>(window, PrintBodyDialog::kPrinterList),
            Find<QRadioButton>(window, PrintBodyDialog::kAllPages),
            Find<QRadioButton>(window, PrintBodyDialog::kFirstPages), Find<QLineEdit>(window, PrintBodyDialog::kPages),
            Find<QLineEdit>(window, PrintBodyDialog::kCopies)};
}

PrinterDevMode A5TwoSided() {
    // Two options that differ from the PDF queue's defaults, so that their loss or change shows.
    return PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}, {"sides", "two-sided-long-edge"}});
}

}  // namespace

class PrintDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Registered before any test calls Edit on a print action.
    void initTestCase() { RegisterPrintActionEditors(); }

    // What the service would see: the server's destinations, less an instance only the user's own
    // lpoptions file defines; the dialog lists them sorted, with nothing chosen for the user.
    void printerListMatchesTheServer() {
        // lpstat -e prints one destination per line; SkipEmptyParts drops the empty piece after
        // the last newline.
        const auto lpstat = printtest::RunProgram({"/usr/bin/lpstat", "-e"});
        QStringList server = QString::fromStdString(lpstat.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(server.contains(Pdf()) && server.contains(Raw()));
        QStringList ours;
        for (const auto& name : GetPrinterNames()) ours << QString::fromStdWString(name);
        // Compared without sorting: GetPrinterNames must give the server's names in the server's
        // order.
        QCOMPARE(ours, server);

        // Read in a thread of its own: the CUPS client reads its files and HOME once per thread.
        tvtest::TempDir home;
        tvtest::TempDir serverRoot;
        std::filesystem::create_directories(home.Path() / ".cups");
        // The user's file defines the instance Pdf/mine, and the server root's file defines
        // Raw/shared.
        std::ofstream(home.Path() / ".cups/lpoptions")
            << "Dest " << Pdf().toStdString() << "/mine media=iso_a5_148x210mm\n";
        std::ofstream(serverRoot.Path() / "lpoptions") << "Dest " << Raw().toStdString() << "/shared\n";
        // An unset HOME is saved as an empty string and is later restored as empty, not unset.
        const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.Path().c_str(), 1);
        setenv("CUPS_SERVERROOT", serverRoot.Path().c_str(), 1);
        std::vector<std::wstring> withInstances;
        std::vector<std::string> everything;
        std::thread([&] {
            withInstances = GetPrinterNames();
            everything = platform::print::PrinterNames();
        }).join();
        // The thread has already been joined, so the environment can be put back here.
        setenv("HOME", oldHome.c_str(), 1);
        unsetenv("CUPS_SERVERROOT");
        const auto has = [&](const QString& name) {
            return std::find(withInstances.begin(), withInstances.end(), W(name)) != withInstances.end();
        };
        // The platform list keeps the user's own instance; GetPrinterNames drops it but keeps the
        // shared instance and the plain queue.
        QVERIFY(std::find(everything.begin(), everything.end(), Pdf().toStdString() + "/mine") != everything.end());
        QVERIFY(!has(Pdf() + QStringLiteral("/mine")));
        QVERIFY(has(Raw() + QStringLiteral("/shared")));
        QVERIFY(has(Pdf()));

        DesktopScope desktop;
        PrintAttachments action{PrintAttachmentsSettings{}};
        QStringList shown;
        int selected = 0;
        WhenModal([&](QWidget* window) {
            auto* list = Find<QComboBox>(window, PrintAttachmentsDialog::kPrinterList);
            shown = Entries(list);
            selected = list->currentIndex();
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        // Cancel makes Edit return false.
        QVERIFY(!action.Edit(nullptr, nullptr));
        server.sort(Qt::CaseInsensitive);
        QCOMPARE(shown, server);
        QCOMPARE(selected, -1);
    }

    // The stored settings into the controls, and back out unchanged by OK.
    void printBodyShowsTheStoredSettings_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("printAllPages");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("shownPrinter");
        QTest::addColumn<bool>("first");
        // Columns: the stored printer, pages choice, page count and copies, then the printer shown
        // and whether the first-pages button is checked.
        QTest::newRow("all pages") << Pdf() << 0 << 999 << 1 << Pdf() << false;
        QTest::newRow("first pages") << Raw() << 1 << 3 << 2 << Raw() << true;
        // Stored in upper case, shown in the server's spelling.
        QTest::newRow("printer named in other case") << Pdf().toUpper() << 0 << 999 << 1 << Pdf() << false;
        // Any stored value but 0 prints the first pages.
        QTest::newRow("first pages stored as 5") << Pdf() << 5 << 7 << 999 << Pdf() << true;
        // Kept, marked and chosen: OK must not lose the printer.
        QTest::newRow("printer gone") << QStringLiteral("gone-printer") << 1 << 2 << 1
                                      << QStringLiteral("gone-printer (unavailable)") << true;
        // A 300-character name the server lacks, shown whole with the unavailable mark.
        const QString longName(300, QLatin1Char('p'));
        QTest::newRow("long printer name") << longName << 0 << 999 << 1 << longName + QStringLiteral(" (unavailable)")
                                           << false;
    }
    void printBodyShowsTheStoredSettings() {
        QFETCH(QString, printer);
        QFETCH(int, printAllPages);
        QFETCH(int, pages);
        QFETCH(int, copies);
        QFETCH(QString, shownPrinter);
        QFETCH(bool, first);
        DesktopScope desktop;
        PrintBodySettings stored;
        stored.printername = W(printer);
        stored.printallpages = printAllPages;
        stored.pages = pages;
        stored.copies = copies;
        stored.templatename = L"letter.html";
        stored.devmode = A5TwoSided();
        PrintBody action(stored);
        QString shown, pagesText, copiesText;
        bool firstChecked = false, allChecked = false, pagesEnabled = false;
        WhenModal([&](QWidget* window) {
            const auto c = Controls(window);
            shown = c.printer->currentText();
            firstChecked = c.first->isChecked();
            allChecked = c.all->isChecked();
            pagesEnabled = c.pages->isEnabled();
            pagesText = c.pages->text();
            copiesText = c.copies->text();
            Find<QPushButton>(window, IDOK)->click();
        });
        // OK must hand back every stored value unchanged, including the template and the printer
        // settings, which the dialog does not show.
        QVERIFY(action.Edit(nullptr, nullptr));
        QVERIFY(desktop->Boxes().empty());
        QCOMPARE(shown, shownPrinter);
        QCOMPARE(firstChecked, first);
        QCOMPARE(allChecked, !first);
        QCOMPARE(pagesEnabled, first);
        QCOMPARE(pagesText, QString::number(pages));
        QCOMPARE(copiesText, QString::number(copies));
        const auto& fields = action.Fields();
        // Compared without case, because the upper-case row may come back in either spelling.
        QCOMPARE(QString::fromStdWString(fields.printername).toLower(), printer.toLower());
        QCOMPARE(fields.printallpages, printAllPages);
        QCOMPARE(fields.pages, pages);
        QCOMPARE(fields.copies, copies);
        QVERIFY(fields.templatename == L"letter.html");
        QVERIFY(fields.devmode.Bytes() == stored.devmode.Bytes());
    }

    // What the user sets reaches the action on OK: the other printer, the pages choice both ways.
    void printBodyTakesTheUsersChoices() {
        DesktopScope desktop;
        PrintBodySettings stored;
        stored.printername = W(Pdf());
        PrintBody action(stored);
        WhenModal([&](QWidget* window) {
            const auto c = Controls(window);
            Choose(c.printer, Raw());
            c.first->click();
            // Spaces around the number are accepted: " 12 " is stored as 12.
            c.pages->setText(QStringLiteral(" 12 "));
            c.copies->setText(QStringLiteral("3"));
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QCOMPARE(QString::fromStdWString(action.Fields().printername), Raw());
        QCOMPARE(action.Fields().printallpages, 1);
        QCOMPARE(action.Fields().pages, 12);
        QCOMPARE(action.Fields().copies, 3);

        bool pagesEnabled = true;
        // A second edit of the same action, which now stores the first-pages choice; clicking All
        // disables the pages field and stores 0.
        WhenModal([&](QWidget* window) {
            const auto c = Controls(window);
            c.all->click();
            pagesEnabled = c.pages->isEnabled();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QVERIFY(!pagesEnabled);
        QCOMPARE(action.Fields().printallpages, 0);

        PrintAttachments attachments{PrintAttachmentsSettings{W(Pdf()), A5TwoSided()}};
        WhenModal([&](QWidget* window) {
            Choose(Find<QComboBox>(window, PrintAttachmentsDialog::kPrinterList), Raw());
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(attachments.Edit(nullptr, nullptr));
        QCOMPARE(QString::fromStdWString(attachments.Fields().printername), Raw());
        // The settings stay with the action when the printer changes: the print server drops what
        // the new printer lacks.
        QVERIFY(attachments.Fields().devmode.Bytes() == A5TwoSided().Bytes());
    }

    // Validators in their order; a disabled pages field passes; OK is refused until all pass.
    void printBodyValidators_data() {
        QTest::addColumn<bool>("first");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("copies");
        // Each row gives the pages choice, the two texts typed and the messages expected.
        QTest::addColumn<QStringList>("messages");  // in the order the validators ran
        const QString pagesMessage = QStringLiteral("First pages must be a number from 1 to 999");
        const QString copiesMessage = QStringLiteral("Copies must be a number from 1 to 999");
        QTest::newRow("1 and 1") << true << "1" << "1" << QStringList{};
        QTest::newRow("999 and 999") << true << "999" << "999" << QStringList{};
        QTest::newRow("0 pages") << true << "0" << "1" << QStringList{pagesMessage};
        QTest::newRow("1000 pages") << true << "1000" << "1" << QStringList{pagesMessage};
        QTest::newRow("0 copies") << true << "1" << "0" << QStringList{copiesMessage};
        QTest::newRow("1000 copies") << true << "1" << "1000" << QStringList{copiesMessage};
        // An empty pages field and a copies field of one space both fail, the pages message first.
        QTest::newRow("blank both") << true << "" << " " << QStringList{pagesMessage, copiesMessage};
        // With all pages chosen, the pages field is disabled and not checked, even at 1000.
        QTest::newRow("all pages, pages out of range") << false << "1000" << "2" << QStringList{};
        QTest::newRow("all pages, copies 0") << false << "5" << "0" << QStringList{copiesMessage};
    }
    void printBodyValidators() {
        QFETCH(bool, first);
        QFETCH(QString, pages);
        QFETCH(QString, copies);
        QFETCH(QStringList, messages);
        DesktopScope desktop;
        PrintBodySettings stored;
        stored.printername = W(Pdf());
        stored.printallpages = first ? 1 : 0;
        PrintBodySettings edited = stored;
        // Opened directly on a copy of the settings instead of through an action, so that the test
        // can read ShownMessages and the edited values afterwards.
        PrintBodyDialog window(nullptr, edited);
        PrintBodyDialog* dialog = &window;
        QStringList shown;
        bool stillOpen = false;
        WhenModal([&](QWidget* modal) {
            const auto c = Controls(modal);
            c.pages->setText(pages);
            c.copies->setText(copies);
            Find<QPushButton>(modal, IDOK)->click();
            // A refused OK leaves the window visible, and Cancel is then needed to end DoModal.
            stillOpen = modal->isVisible();
            // Prepending reverses ShownMessages, so for the comparison to hold it must list the
            // last validator's message first.
            for (const auto& message : dialog->ShownMessages()) shown.prepend(QString::fromStdWString(message));
            if (stillOpen) Find<QPushButton>(modal, IDCANCEL)->click();
        });
        const auto result = window.DoModal();
        QCOMPARE(shown, messages);
        QCOMPARE(stillOpen, !messages.isEmpty());
        QCOMPARE(result, std::intptr_t{messages.isEmpty() ? IDOK : IDCANCEL});
        // The page count is checked only when OK passed and the pages field was in use.
        if (messages.isEmpty() && first) QCOMPARE(edited.pages, pages.toInt());
    }

    // Cancel, Escape and the close box leave both kinds of action as they were.
    void cancelLeavesTheActionUnchanged_data() {
        QTest::addColumn<int>("how");  // 0 Cancel, 1 Escape, 2 close box
        QTest::newRow("cancel") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelLeavesTheActionUnchanged() {
        QFETCH(int, how);
        DesktopScope desktop;
        // The same way of ending serves both dialogs in each row.
        const auto end = [how](QWidget* window) {
            if (how == 0) Find<QPushButton>(window, IDCANCEL)->click();
            else if (how == 1) QTest::keyClick(window, Qt::Key_Escape);
            else window->close();
        };
        PrintBodySettings stored;
        stored.printername = W(Pdf());
        stored.pages = 4;
        stored.printallpages = 1;
        stored.copies = 2;
        stored.devmode = A5TwoSided();
        PrintBody body(stored);
        // The serialised action catches a change in any field, not only the ones the dialog shows.
        const std::wstring before = tvtest::Written(body);
        WhenModal([&](QWidget* window) {
            const auto c = Controls(window);
            Choose(c.printer, Raw());
            c.all->click();
            c.pages->setText(QStringLiteral("8"));
            c.copies->setText(QStringLiteral("9"));
            end(window);
        });
        QVERIFY(!body.Edit(nullptr, nullptr));
        QVERIFY(tvtest::Written(body) == before);

        PrintAttachments attachments{PrintAttachmentsSettings{W(Pdf()), A5TwoSided()}};
        const std::wstring attachmentsBefore = tvtest::Written(attachments);
        WhenModal([&](QWidget* window) {
            Choose(Find<QComboBox>(window, PrintAttachmentsDialog::kPrinterList), Raw());
            end(window);
        });
        QVERIFY(!attachments.Edit(nullptr, nullptr));
        QVERIFY(tvtest::Written(attachments) == attachmentsBefore);
        QVERIFY(desktop->Boxes().empty());
    }

    // Each action opens its own dialog, where Help is pressed, then Cancel; the topics must come
    // in that order: print body, then attachments.
    void helpTopics() {
        DesktopScope desktop;
        PrintBody body{PrintBodySettings{}};
        PrintAttachments attachments{PrintAttachmentsSettings{}};
        for (IAction* action : {static_cast<IAction*>(&body), static_cast<IAction*>(&attachments)}) {
            WhenModal([](QWidget* window) {
                Find<QPushButton>(window, IDHELP)->click();
                Find<QPushButton>(window, IDCANCEL)->click();
            });
            action->Edit(nullptr, nullptr);
        }
        QCOMPARE(desktop->calls.size(), std::size_t{2});
        QCOMPARE(desktop->calls[0].topic, 120);
        QCOMPARE(desktop->calls[1].topic, 130);
    }

    // The PDF queue's PPD offers three paper sizes, duplex and colour: exactly those are offered;
    // A5 and two-sided are stored as just those two options, survive the configuration and print.
    void settingsOfferWhatThePrinterHasAndPrint() {
        DesktopScope desktop;
        // Gives the template path and var/lib a fresh place for the print job below.
        tvtest::TempRoot root;
        PrintBodySettings stored;
        stored.printername = W(Pdf());
        PrintBody action(stored);
        QStringList media, sides, colours, mediaLabels, selectedMedia, orientations, notes;
        QString orientationShown;
        // Both dialogs say that their two copy counts multiply.
        const auto note = [&](QWidget* window) {
            for (auto* label : window->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("multipl"))) notes << label->text();
        };
        WhenModal([&](QWidget* window) {
            note(window);
            // Armed before the Properties click, which blocks until the inner dialog closes; OK on
            // the outer dialog follows.
            WhenInnerModal(window, [&](QWidget* settings) {
                note(settings);
                auto* mediaList = Find<QComboBox>(settings, PrinterSettingsDialog::kMedia);
                media = Values(mediaList);
                mediaLabels = Entries(mediaList);
                selectedMedia << mediaList->currentData().toString();
                sides = Values(Find<QComboBox>(settings, PrinterSettingsDialog::kSides));
                colours = Values(Find<QComboBox>(settings, PrinterSettingsDialog::kColorMode));
                auto* orientation = Find<QComboBox>(settings, PrinterSettingsDialog::kOrientation);
                orientations = Values(orientation);
                orientationShown = orientation->currentText();
                Choose(mediaList, QStringLiteral("iso_a5_148x210mm"));
                Choose(Find<QComboBox>(settings, PrinterSettingsDialog::kSides), QStringLiteral("two-sided-long-edge"));
                Find<QPushButton>(settings, IDOK)->click();
            });
            Find<QPushButton>(window, PrintBodyDialog::kProperties)->click();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QVERIFY2(desktop->Boxes().empty(), desktop->Boxes().empty() ? "" : qPrintable(Q(desktop->Boxes()[0].text)));
        QCOMPARE(notes, (QStringList{"Copies in Properties multiplies this number.",
                                     "Print Body prints this many of each of its copies: the two numbers multiply."}));
        media.sort();
        QCOMPARE(media, (QStringList{"iso_a4_210x297mm", "iso_a5_148x210mm", "na_letter_8.5x11in"}));
        QVERIFY2(mediaLabels.contains(QStringLiteral("A5 (148 x 210 mm)")), qPrintable(mediaLabels.join(',')));
        // With nothing stored, the printer's default A4 is shown.
        QCOMPARE(selectedMedia, QStringList{"iso_a4_210x297mm"});
        sides.sort();
        QCOMPARE(sides, (QStringList{"one-sided", "two-sided-long-edge", "two-sided-short-edge"}));
        colours.sort();
        QCOMPARE(colours, (QStringList{"color", "monochrome"}));
        // The queue reports no orientation of its own: the document's stays unless one is chosen.
        QCOMPARE(orientations, (QStringList{"", "3", "4", "5", "6"}));
        QCOMPARE(orientationShown, QStringLiteral("Printer default"));
        // Only the two choices differing from the defaults are stored.
        QCOMPARE(Options(action.Fields().devmode),
                 (QStringList{"media=iso_a5_148x210mm", "sides=two-sided-long-edge"}));

        // Through the configuration and back.
        ActionList list;
        // Parses the action's own XML back through an action list, as the configuration would be
        // read.
        tvtest::ReadAt(list, L"actions", L"<actions>" + tvtest::Written(action) + L"</actions>");
        QCOMPARE(list.GetCount(), 1);
        auto* loaded = dynamic_cast<PrintBody*>(list.GetAt(0).get());
        QVERIFY(loaded);
        QVERIFY(loaded->Fields().devmode.Bytes() == action.Fields().devmode.Bytes());

        // Printed with the loaded action: an A5 page, two-sided.
        const std::string token = printtest::UniqueToken();
        std::filesystem::create_directories(root.Path() / "var/lib");
        // The template prints the subject, so the token ends up in the PDF text.
        printtest::WriteBytes(PathFromWide(GetTemplatePath()), "<p>{Subject}</p>");
        auto message = tvtest::ParseText("From: a@example.org\r\nTo: b@example.org\r\nSubject: " + token +
                                         "\r\nDate: Tue, 02 Jan 2024 10:20:30 +0100\r\n\r\nBody\r\n");
        std::shared_ptr<MailProtocol> protocol;
        Config config;
        loaded->Run(message, protocol, config);
        const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return printtest::PdfText(job.data).find(token) != std::string::npos;
        });
        QVERIFY(job);
        // The PDF's page size line must name A5, and the job's options must carry the two-sided
        // choice.
        const std::string size = printtest::PdfInfo(job->data, "Page size");
        QVERIFY2(size.find("(A5)") != std::string::npos, size.c_str());
        QVERIFY2(job->info.at("options").find("sides=two-sided-long-edge") != std::string::npos,
                 job->info.at("options").c_str());
    }

    // The settings dialog starts from the stored record; Cancel there, or Properties with OK and
    // then Cancel in the print dialog, leaves the bytes.
    void cancelLeavesThePrinterSettings() {
        DesktopScope desktop;
        const PrinterDevMode stored = A5TwoSided();
        PrinterDevMode settings = stored;
        QString shownMedia, shownSides;
        // The dialog starts from the stored record: A5 and two-sided are shown before anything is
        // chosen.
        WhenModal([&](QWidget* window) {
            shownMedia = Find<QComboBox>(window, PrinterSettingsDialog::kMedia)->currentData().toString();
            shownSides = Find<QComboBox>(window, PrinterSettingsDialog::kSides)->currentData().toString();
            Choose(Find<QComboBox>(window, PrinterSettingsDialog::kMedia), QStringLiteral("na_letter_8.5x11in"));
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        // Cancel must return false and leave the record byte for byte.
        QVERIFY(!EditPrinterProperties(settings, nullptr, W(Pdf())));
        QCOMPARE(shownMedia, QStringLiteral("iso_a5_148x210mm"));
        QCOMPARE(shownSides, QStringLiteral("two-sided-long-edge"));
        QVERIFY(settings.Bytes() == stored.Bytes());

        PrintAttachments action{PrintAttachmentsSettings{W(Pdf()), stored}};
        bool changedInside = false;
        // The inner dialog accepts a new paper size; the outer Cancel must still drop it.
        WhenModal([&](QWidget* window) {
            WhenInnerModal(window, [&](QWidget* inner) {
                Choose(Find<QComboBox>(inner, PrinterSettingsDialog::kMedia), QStringLiteral("na_letter_8.5x11in"));
                Find<QPushButton>(inner, IDOK)->click();
            });
            Find<QPushButton>(window, PrintAttachmentsDialog::kProperties)->click();
            // Set only after the Properties click returns, that is once the inner dialog has
            // closed.
            changedInside = true;
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QVERIFY(!action.Edit(nullptr, nullptr));
        QVERIFY(changedInside);
        QVERIFY(action.Fields().devmode.Bytes() == stored.Bytes());

        // Choosing the defaults again stores nothing: the printer's own defaults apply.
        PrinterDevMode reset = stored;
        WhenModal([&](QWidget* window) {
            Choose(Find<QComboBox>(window, PrinterSettingsDialog::kMedia), QStringLiteral("iso_a4_210x297mm"));
            Choose(Find<QComboBox>(window, PrinterSettingsDialog::kSides), QStringLiteral("one-sided"));
            Find<QLineEdit>(window, PrinterSettingsDialog::kCopies)->setText(QStringLiteral("3"));
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(EditPrinterProperties(reset, nullptr, W(Pdf())));
        // Media and sides equal to the printer's defaults are dropped, and only the changed copy
        // count remains.
        QCOMPARE(Options(reset), QStringList{"copies=3"});
        QVERIFY(desktop->Boxes().empty());
    }

    // A printer the server does not know, and a server that does not answer: a box, and the print
    // dialog stays open with the stored printer kept.
    void unknownPrinterShowsTheErrorBox() {
        DesktopScope desktop;
        PrintBody action{PrintBodySettings{L"no-such-printer", A5TwoSided(), 999, 1, L"", 0}};
        bool openAfterBox = false;
        WhenModal([&](QWidget* window) {
            // Properties on a printer the server does not know shows a box and returns; the print
            // dialog stays open and OK still accepts.
            Find<QPushButton>(window, PrintBodyDialog::kProperties)->click();
            openAfterBox = window->isVisible();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(action.Edit(nullptr, nullptr));
        QVERIFY(openAfterBox);
        auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        // The box must name the printer and end with the code in brackets.
        QVERIFY2(Q(boxes[0].text).contains(QStringLiteral("no-such-printer")) &&
                     Q(boxes[0].text).endsWith(QStringLiteral("(32 printproperties)")),
                 qPrintable(Q(boxes[0].text)));
        QVERIFY(action.Fields().printername == L"no-such-printer");
        QVERIFY(action.Fields().devmode.Bytes() == A5TwoSided().Bytes());

        tvtest::TempDir dir;
        // Points the client at a socket path in an empty temporary folder, so no server answers
        // until the end of the test.
        const CupsServerOverride server((dir.Path() / "no-such.sock").string());
        // Cleared so that the box count below covers only the dialog that follows.
        desktop->calls.clear();
        PrintAttachments offline{PrintAttachmentsSettings{W(Pdf()), A5TwoSided()}};
        QString shown;
        WhenModal([&](QWidget* window) {
            shown = Find<QComboBox>(window, PrintAttachmentsDialog::kPrinterList)->currentText();
            Find<QPushButton>(window, PrintAttachmentsDialog::kProperties)->click();
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(offline.Edit(nullptr, nullptr));
        // With no server, the stored printer cannot be found in any list and is shown as
        // unavailable; the first box is about listing the printers, the second comes from
        // Properties.
        QCOMPARE(shown, Pdf() + QStringLiteral(" (unavailable)"));
        boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{2});
        QVERIFY2(Q(boxes[0].text).contains(QStringLiteral("Cannot list the printers")), qPrintable(Q(boxes[0].text)));
        QVERIFY2(Q(boxes[1].text).endsWith(QStringLiteral("(32 printproperties)")), qPrintable(Q(boxes[1].text)));
        QCOMPARE(QString::fromStdWString(offline.Fields().printername), Pdf());
    }
};

TAVREL_MANAGER_TEST_MAIN(PrintDialogTest)
#include "PrintDialogTest.moc"
