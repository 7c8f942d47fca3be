// Dialogs: OK runs every validator and shows each failure as a strip (newest on top, +20 px each),
// writes the bound settings all or none, and the keys and the close box act as the buttons do.
#include "base/Exception.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/Dialog.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/TemplateBuilder.h"
#include "support/FailingTransfer.h"
#include "support/ManagerTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace managertest;

namespace {

constexpr int kTemplate = 9201;

struct Settings {
    std::wstring name = L"old name";
    std::int32_t count = 3;
    bool flag = false;
};

// Counts each OnCancel call before passing it on, and when endAtOnce is nonzero ends the dialog
// with that code from inside OnInitDialog, before the user could act.
class CountingDialog : public Dialog {
public:
    using Dialog::Dialog;
    int cancels = 0;
    std::intptr_t endAtOnce = 0;
    void OnCancel() override {
        ++cancels;
        Dialog::OnCancel();
    }
    bool OnInitDialog() override {
        if (endAtOnce) EndDialog(endAtOnce);
        return Dialog::OnInitDialog();
    }
};

// Binds edits 1006 and 1007 and check box 1010 to the settings, then adds the name validator
// before the count validator; that order decides which strip is newest in
// okWithTwoFailingValidators.
void Bind(Dialog& dialog, Settings& settings) {
    dialog.AddDataTransfer(MakeDataTransfer(&settings.name, 1006));
    dialog.AddDataTransfer(MakeDataTransfer(&settings.count, 1007));
    dialog.AddDataTransfer(MakeDataTransfer(&settings.flag, 1010));
    dialog.AddValidator(std::make_shared<NotBlankValidator>(1006, &dialog, L"Enter a name."));
    dialog.AddValidator(std::make_shared<NumberRangeValidator>(1007, &dialog, L"Count must be from 1 to 10.", 1, 10));
}

// y of a strip within the window.
int TopOf(QWidget* window, const std::wstring& text) {
    // Searches every descendant for a widget titled with the message whose parent is the
    // NotificationArea, and returns its y relative to the window, or -1 when no such strip is
    // shown.
    for (auto* strip : window->findChildren<QWidget*>()) {
        if (strip->windowTitle() == Q(text) && strip->parentWidget() &&
            strip->parentWidget()->objectName() == QStringLiteral("NotificationArea")) {
            return strip->mapTo(window, QPoint(0, 0)).y();
        }
    }
    return -1;
}

}  // namespace

class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The ampersands in the labels give mnemonics, so Alt+C reaches the Count label, and
        // StandardButtons supplies the OK, Cancel and Help buttons that the tests click.
        DialogTemplates::Register(kTemplate, [](TemplateBuilder& b) {
            b.Caption(L"Test Dialog");
            auto group = b.Group(L"Settings");
            auto row = group.Row();
            row.Label(L"&Name:", 1006);
            row.Edit(1006);
            auto second = group.Row();
            second.Label(L"&Count:", 1007);
            second.Edit(1007);
            group.CheckBox(1010, L"&Flag");
            b.StandardButtons();
        });
    }

    void okWithTwoFailingValidators() {
        DesktopScope desktop;
        Settings settings;
        Dialog dialog(kTemplate, nullptr);
        Bind(dialog, settings);
        int baseHeight = 0, failedHeight = 0, fixedHeight = 0;
        std::vector<std::wstring> shown;
        int nameStripTop = -1, countStripTop = -1, editTopBefore = -1, editTopAfter = -1;
        bool openAfterFailure = false;
        // The script runs once the dialog is up, inside the loop of the DoModal call below, so
        // every value it records is checked only after DoModal returns.
        WhenModal([&](QWidget* window) {
            baseHeight = window->height();
            auto* name = Find<QLineEdit>(window, 1006);
            editTopBefore = name->mapTo(window, QPoint(0, 0)).y();
            // Three spaces count as blank, so the name validator fails together with the count
            // validator's failure on 99.
            name->setText(QStringLiteral("   "));
            Find<QLineEdit>(window, 1007)->setText(QStringLiteral("99"));
            Find<QPushButton>(window, IDOK)->click();
            // A failed OK leaves the window open, which lets the same script correct the fields
            // and press OK again.
            openAfterFailure = window->isVisible();
            failedHeight = window->height();
            shown = dialog.ShownMessages();
            nameStripTop = TopOf(window, L"Enter a name.");
            countStripTop = TopOf(window, L"Count must be from 1 to 10.");
            editTopAfter = name->mapTo(window, QPoint(0, 0)).y();
            name->setText(QStringLiteral("  Ann  "));
            Find<QLineEdit>(window, 1007)->setText(QStringLiteral(" 5 "));
            // ValidateAll passes once both fields are valid and takes the strips away, so the
            // window shrinks back to its base height.
            QVERIFY(dialog.ValidateAll());
            fixedHeight = window->height();
            QVERIFY(dialog.ShownMessages().empty());
            Find<QCheckBox>(window, 1010)->setChecked(true);
            // This second OK writes the trimmed name, the count and the ticked flag, and ends
            // DoModal with IDOK.
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY(openAfterFailure);
        // Two strips of 20 px each add 40 to the height: the count strip, added last, sits at y 0
        // and the name strip at y 20.
        QCOMPARE(failedHeight, baseHeight + 40);
        QCOMPARE(shown.size(), std::size_t{2});
        QCOMPARE(Q(shown[0]), QStringLiteral("Count must be from 1 to 10."));
        QCOMPARE(nameStripTop, 20);
        QCOMPARE(countStripTop, 0);
        // The strips push the form down by their full 40 px rather than covering it.
        QCOMPARE(editTopAfter, editTopBefore + 40);
        QCOMPARE(fixedHeight, baseHeight);
        QCOMPARE(Q(settings.name), QStringLiteral("Ann"));
        QCOMPARE(settings.count, 5);
        QVERIFY(settings.flag);
        QVERIFY(desktop->Boxes().empty());
    }

    void nothingWrittenWhileValidationFails() {
        DesktopScope desktop;
        Settings settings;
        Dialog dialog(kTemplate, nullptr);
        Bind(dialog, settings);
        WhenModal([&](QWidget* window) {
            Find<QLineEdit>(window, 1006)->setText(QStringLiteral("new name"));
            // A count of 0 is below the range 1 to 10, so OK stops before any transfer and even
            // the valid new name stays unwritten.
            Find<QLineEdit>(window, 1007)->setText(QStringLiteral("0"));
            Find<QPushButton>(window, IDOK)->click();
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
        QCOMPARE(Q(settings.name), QStringLiteral("old name"));
        QCOMPARE(settings.count, 3);
    }

    void okIsAllOrNothing() {
        DesktopScope desktop;
        Settings settings;
        Dialog dialog(kTemplate, nullptr);
        Bind(dialog, settings);
        // Added after Bind, this transfer runs last, so its failure on the first OK shows that the
        // transfers before it did not keep their values either.
        auto failing = std::make_shared<FailingTransfer>(Exception(L"The last setting cannot be written", 77, L"test"));
        dialog.AddDataTransfer(failing);
        bool openAfterFailure = false;
        std::wstring nameAfterFailure;
        WhenModal([&](QWidget* window) {
            Find<QLineEdit>(window, 1006)->setText(QStringLiteral("new name"));
            Find<QLineEdit>(window, 1007)->setText(QStringLiteral("7"));
            Find<QPushButton>(window, IDOK)->click();
            openAfterFailure = window->isVisible();
            nameAfterFailure = settings.name;
            // With the failure switched off, the same OK writes all the bound values.
            failing->fail = false;
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY(openAfterFailure);
        QCOMPARE(Q(nameAfterFailure), QStringLiteral("old name"));
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        // The box shows the exception as "Error: message (code source)".
        QCOMPARE(Q(desktop->Boxes()[0].text), QStringLiteral("Error: The last setting cannot be written (77 test)"));
        QCOMPARE(Q(settings.name), QStringLiteral("new name"));
        QCOMPARE(settings.count, 7);
    }

    void helpWithoutPage() {
        DesktopScope desktop;
        Dialog dialog(kTemplate, nullptr);
        // SetTitle replaces the template's caption for this run.
        dialog.SetTitle(L"Renamed Dialog");
        QString caption;
        WhenModal([&](QWidget* window) {
            caption = window->windowTitle();
            // With no help page, the Help button and then F1 each show a box, which makes two
            // boxes in all.
            Find<QPushButton>(window, IDHELP)->click();
            // F1 is Help too.
            QTest::keyClick(window, Qt::Key_F1);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
        QCOMPARE(caption, QStringLiteral("Renamed Dialog"));
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{2});
        QCOMPARE(Q(boxes[0].text), QStringLiteral("Help not implemented in Renamed Dialog"));
        QCOMPARE(Q(boxes[0].caption), QString());
    }

    void keysAndCloseBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("cancels");
        QTest::newRow("Enter in an edit is OK") << static_cast<int>(Qt::Key_Return) << IDOK << 0;
        QTest::newRow("Escape is Cancel") << static_cast<int>(Qt::Key_Escape) << IDCANCEL << 1;
        // A key of 0 stands for the close box; Enter ends with IDOK without calling OnCancel,
        // while Escape and the close box each call it once.
        QTest::newRow("the close box is Cancel") << 0 << IDCANCEL << 1;
    }
    void keysAndCloseBox() {
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(int, cancels);
        DesktopScope desktop;
        Settings settings;
        CountingDialog dialog(kTemplate, nullptr);
        Bind(dialog, settings);
        WhenModal([&](QWidget* window) {
            auto* edit = Find<QLineEdit>(window, 1006);
            edit->setFocus();
            // The key goes to the focused edit, so Enter there is handled as the OK button.
            if (key != 0) {
                QTest::keyClick(edit, static_cast<Qt::Key>(key));
            } else {
                window->close();
            }
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{result});
        QCOMPARE(dialog.cancels, cancels);
    }

    void endDialogBeforeTheLoopRuns() {
        DesktopScope desktop;
        CountingDialog dialog(kTemplate, nullptr);
        // No WhenModal script is set, so DoModal returns only because OnInitDialog has already
        // ended the dialog.
        dialog.endAtOnce = IDCANCEL;
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
    }

    void eachRunStartsFresh() {
        DesktopScope desktop;
        Settings settings;
        Dialog dialog(kTemplate, nullptr);
        Bind(dialog, settings);
        for (int run = 0; run < 2; ++run) {
            bool tickedAtOpen = true;
            WhenModal([&](QWidget* window) {
                tickedAtOpen = Find<QCheckBox>(window, 1010)->isChecked();
                // The tick is dropped by Cancel, so on the second run the box opens unticked again
                // from settings.flag.
                Find<QCheckBox>(window, 1010)->setChecked(true);
                Find<QPushButton>(window, IDCANCEL)->click();
            });
            QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
            QVERIFY(!tickedAtOpen);
        }
    }

    void labelMnemonicFocusesItsField() {
        DesktopScope desktop;
        Dialog dialog(kTemplate, nullptr);
        bool moved = false;
        WhenModal([&](QWidget* window) {
            // The window is made active first, so the Alt shortcut is delivered to it.
            QApplication::setActiveWindow(window);
            auto* count = Find<QLineEdit>(window, 1007);
            Find<QLineEdit>(window, 1006)->setFocus();
            // Alt+C goes to the "&Count:" label, which moves focus from the name edit to edit
            // 1007.
            QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
            moved = window->focusWidget() == count;
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QVERIFY(moved);
    }

    void missingControl() {
        DesktopScope desktop;
        Dialog dialog(kTemplate, nullptr);
        WhenModal([&](QWidget* window) {
            try {
                // No control in the template has this ID, so GetDlgItem has to throw, and reaching
                // QFAIL counts as a failure.
                dialog.GetDlgItem(4242);
                QFAIL("no exception");
            } catch (const Exception& exception) {
                QCOMPARE(Q(exception.GetMessage()), QStringLiteral("Control ID not found. 268435520 (208 dialog)"));
            }
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
    }
};

TAVREL_MANAGER_TEST_MAIN(DialogTest)
#include "DialogTest.moc"
