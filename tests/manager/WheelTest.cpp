// The mouse wheel never changes a setting that the user is only scrolling past: over every control of
// the rules page, the print dialogs, the printer settings and the mailbox lists, a turn changes
// nothing and takes no focus unless the control has the focus already, and what was shown is what
// is stored. The rule is the application's, so controls that nobody set up for it follow it too,
// and the turn goes on to what holds the control, which scrolls.
//
// The turns come as the window system delivers them: offscreen, spontaneous events through the
// application's notify to the widget under the pointer; under X (manager.WheelTest.realX), the
// pointer moved and the wheel turned with xdotool.
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/rules/Rules.h"
#include "manager/AccountWizard.h"
#include "manager/IMAPMailboxPage.h"
#include "manager/MoveIMAPMessageDialog.h"
#include "manager/PrintAttachmentsDialog.h"
#include "manager/PrintBodyDialog.h"
#include "manager/PrinterSettingsDialog.h"
#include "manager/RuleControl.h"
#include "manager/RulesControl.h"
#include "manager/RulesPage.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/Wizard.h"
#include "platform/print/PrinterSettingsChoices.h"
#include "service/accounts/Pop3Queue.h"
#include "support/Keyboard.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "support/XmlTestSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <QWizard>
#include <QtTest/qtestspontaneevent.h>

using namespace managertest;

namespace {

bool OnX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Counts the turns that reach the program, to wait for those that xdotool makes.
class WheelCounter : public QObject {
public:
    int turns = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && event->spontaneous() && watched->isWidgetType()) ++turns;
        return false;
    }
};

WheelCounter& Counter() {
    static WheelCounter* counter = [] {
        auto* made = new WheelCounter;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    return *counter;
}

// One notch of the wheel (up for a positive `notch`) over the middle of `control`.
void Turn(QWidget* control, int notch) {
    const QPoint middle = control->rect().center();
    if (OnX()) {
        const int before = Counter().turns;
        const QPoint at = control->mapToGlobal(middle);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                      QString::number(at.y()), QStringLiteral("click"),
                                                      notch > 0 ? QStringLiteral("4") : QStringLiteral("5")});
        QVERIFY2(QTest::qWaitFor([&] { return Counter().turns > before; }, 5000), "the X server sent no turn");
        QCoreApplication::processEvents();
        return;
    }
    // To the widget under the pointer, which Qt hands the turn to first.
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, middle);
    QWidget* under = window->childAt(inWindow);
    if (!under) under = window;
    const QPoint at = under->mapFrom(window, inWindow);
    QWheelEvent turn(at, under->mapToGlobal(at), QPoint(), QPoint(0, notch * 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(under, &turn);
}

// What a control shows: the value a turn of the wheel could change.
QString State(const QWidget* control) {
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) return spin->text();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control)) return QString::number(slider->value());
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->isChecked() ? "on" : "off";
    return {};
}

QString Name(const QWidget* control) {
    return QString::fromLatin1(control->metaObject()->className()) + ' ' + control->objectName();
}

// Turns the wheel up and down over every list, spin box, slider, field, check box and radio button
// of `window`; the controls that changed or took the focus, with what they showed before and after.
QStringList TurnOverEveryControl(QWidget* window) {
    QStringList changed;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
                          qobject_cast<QSlider*>(control) || qobject_cast<QCheckBox*>(control) ||
                          qobject_cast<QRadioButton*>(control) ||
                          (qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractSpinBox*>(control->parent()) &&
                           !qobject_cast<QComboBox*>(control->parent()));
        if (!kind || !control->isVisible()) continue;
        // Only where the pointer can reach it: not in rows scrolled out of the view.
        const QWidget* under = window->childAt(control->mapTo(window, control->rect().center()));
        if (under != control && !control->isAncestorOf(under)) continue;
        const QString before = State(control);
        const QWidget* focus = QApplication::focusWidget();
        for (const int notch : {1, -1, -1}) Turn(control, notch);
        const QString after = State(control);
        const QWidget* now = QApplication::focusWidget();
        const bool tookFocus = now != focus && (now == control || control->isAncestorOf(now));
        if (after != before || tookFocus)
            changed << Name(control) + ": " + before + " -> " + after + (tookFocus ? " (took the focus)" : "");
    }
    return changed;
}

// Gives `control` the focus as a user does, with Tab: the focus a window gives its first control as
// it opens does not count.
bool TabInto(QWidget* control) {
    if (QApplication::focusWidget() == control) Press(Qt::Key_Tab);
    return TabTo(control);
}

std::wstring SixRules() {
    std::wstring inner;
    for (int i = 1; i <= 6; ++i)
        inner += L"<ruleemailaddress><headerfield>To</headerfield><ruletest>Contains</ruletest><comparisontext>box" +
                 std::to_wstring(i) + L"@example.org</comparisontext></ruleemailaddress>";
    return L"<rules><enabled>true</enabled><allmustbetrue>all</allmustbetrue>" + inner + L"</rules>";
}

std::wstring Pdf() {
    const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
    return std::wstring(queue.begin(), queue.end());
}

// A dialog that holds controls the manager does not have yet, made as plain Qt widgets in an area
// that scrolls: nothing is set up for the wheel.
class NewControlsDialog : public Dialog {
public:
    static constexpr int kTemplate = 9801;
    NewControlsDialog() : Dialog(kTemplate, nullptr) {
        DialogTemplates::Register(kTemplate, [this](TemplateBuilder& b) {
            b.Caption(L"New controls");
            auto* area = new QScrollArea;
            area->setFixedSize(300, 160);
            auto* inside = new QWidget;
            auto* layout = new QVBoxLayout(inside);
            spin = new QSpinBox;
            spin->setRange(0, 10);
            spin->setValue(5);
            slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 10);
            slider->setValue(5);
            list = new QComboBox;
            list->addItems({"one", "two", "three"});
            list->setCurrentIndex(1);
            layout->addWidget(spin);
            layout->addSpacing(400);
            layout->addWidget(slider);
            layout->addWidget(list);
            area->setWidget(inside);
            b.Add(area);
            b.StandardButtons(false);
            scroller = area;
        });
    }
    QSpinBox* spin = nullptr;
    QSlider* slider = nullptr;
    QComboBox* list = nullptr;
    QScrollArea* scroller = nullptr;
};

}  // namespace

class WheelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        RegisterAccountWizard();
        Counter();
    }

    // The rules page in the account wizard: the turns change neither the mode nor a rule, and over a
    // rule's list they scroll the rules; with the focus, the mode list takes the turn.
    void rulesPage() {
        DesktopScope desktop;
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Orders";
        queue->Details() = {L"mail.example.com", L"orders", L"secret", false};
        tvtest::ReadAt(queue->GetRules(), L"rules", SixRules());
        const std::wstring stored = tvtest::Written(queue->GetRules());
        QStringList changed;
        QString unfocusedMode, focusedMode;
        int scrolled = -1;
        WhenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<QWizard*>(modal);
            QApplication::setActiveWindow(wizard);
            for (int i = 0; i < 3; ++i) wizard->next();
            QWidget* page = wizard->currentPage();
            QTest::qWait(100);
            changed = TurnOverEveryControl(page);
            // What the X server shows after the turns.
            if (OnX()) SavePicture(wizard, QStringLiteral("wheel-rules-page-after-turns"));
            auto* mode = Find<QComboBox>(page, RulesPage::kMode);
            unfocusedMode = mode->currentText();
            auto* editor = GetControl<RulesControl>(page, RulesPage::kEditor);
            editor->GetScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            Turn(editor->GetRow(0)->GetFieldList(), -1);
            scrolled = editor->GetScrollPosition();
            QVERIFY(TabInto(mode));
            Turn(mode, -1);
            focusedMode = mode->currentText();
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
        });
        QVERIFY(queue->RunWizard(nullptr));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(unfocusedMode, QStringLiteral("all"));
        QVERIFY(scrolled > 0);
        QCOMPARE(focusedMode, QStringLiteral("any"));
        // Stored: the mode the user chose with the focus, and every rule as it was.
        std::wstring expected = stored;
        expected.replace(expected.find(L">all<"), 5, L">any<");
        QCOMPARE(Q(tvtest::Written(queue->GetRules())), Q(expected));
        QVERIFY(desktop->Boxes().empty());
    }

    // The printer lists of both print dialogs, the pages and copies of Print Body: unchanged by the
    // turns and stored as they were; the printer list with the focus takes the turn.
    void printDialogs_data() {
        QTest::addColumn<bool>("body");
        QTest::newRow("Print Body") << true;
        QTest::newRow("Print Attachments") << false;
    }
    void printDialogs() {
        QFETCH(bool, body);
        DesktopScope desktop;
        PrintBodySettings bodySettings;
        bodySettings.printername = Pdf();
        bodySettings.printallpages = 1;
        bodySettings.pages = 3;
        bodySettings.copies = 2;
        PrintAttachmentsSettings attachmentSettings;
        attachmentSettings.printername = Pdf();
        std::unique_ptr<Dialog> dialog;
        if (body) dialog = std::make_unique<PrintBodyDialog>(nullptr, bodySettings);
        else dialog = std::make_unique<PrintAttachmentsDialog>(nullptr, attachmentSettings);
        QStringList changed;
        QString focused;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            QTest::qWait(100);
            changed = TurnOverEveryControl(window);
            // Shown to the user and stored: what the turns left.
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog->DoModal(), std::intptr_t{IDOK});
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(Q(body ? bodySettings.printername : attachmentSettings.printername), Q(Pdf()));
        if (body) {
            QCOMPARE(bodySettings.printallpages, 1);
            QCOMPARE(bodySettings.pages, 3);
            QCOMPARE(bodySettings.copies, 2);
        }
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            auto* printers = Find<QComboBox>(window, PrintBodyDialog::kPrinterList);
            QVERIFY(TabInto(printers));
            Turn(printers, printers->currentIndex() == 0 ? -1 : 1);
            focused = printers->currentText();
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog->DoModal(), std::intptr_t{IDOK});
        QVERIFY(focused != Q(Pdf()));
        QCOMPARE(Q(body ? bodySettings.printername : attachmentSettings.printername), focused);
        QVERIFY(desktop->Boxes().empty());
    }

    // The printer settings: paper, sides, colour, orientation, source and copies stay as stored
    // (A4 was turned to Letter); the paper list with the focus takes the turn.
    void printerSettings() {
        DesktopScope desktop;
        const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
        auto choices = platform::print::GetPrinterSettingsChoices(queue);
        QVERIFY(choices);
        const PrinterDevMode stored =
            PrinterDevMode::FromCupsOptions({{"media", "iso_a4_210x297mm"}, {"sides", "two-sided-long-edge"}});
        // What OK stores when nobody touches anything.
        PrinterDevMode untouched = stored;
        WhenModal([&](QWidget* window) { Find<QPushButton>(window, IDOK)->click(); });
        {
            PrinterSettingsDialog dialog(nullptr, Pdf(), *choices, untouched);
            QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        }
        PrinterDevMode turned = stored;
        QStringList changed;
        QString paper, focusedPaper;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            QTest::qWait(100);
            changed = TurnOverEveryControl(window);
            if (OnX()) SavePicture(window, QStringLiteral("wheel-printer-settings-after-turns"));
            paper = Find<QComboBox>(window, PrinterSettingsDialog::kMedia)->currentData().toString();
            Find<QPushButton>(window, IDOK)->click();
        });
        {
            PrinterSettingsDialog dialog(nullptr, Pdf(), *choices, turned);
            QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(paper, QStringLiteral("iso_a4_210x297mm"));
        QVERIFY(turned.Bytes() == untouched.Bytes());
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            auto* media = Find<QComboBox>(window, PrinterSettingsDialog::kMedia);
            QVERIFY(TabInto(media));
            Turn(media, media->currentIndex() == 0 ? -1 : 1);
            focusedPaper = media->currentData().toString();
            Find<QPushButton>(window, IDOK)->click();
        });
        {
            PrinterSettingsDialog dialog(nullptr, Pdf(), *choices, turned);
            QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        }
        QVERIFY(focusedPaper != QStringLiteral("iso_a4_210x297mm"));
        QStringList options;
        for (const auto& [name, value] : turned.GetCupsOptions()) options << QString::fromStdString(name + "=" + value);
        QVERIFY2(options.contains("media=" + focusedPaper), qPrintable(options.join(',')));
    }

    // The IMAP account's mailbox and the move action's folder.
    void mailboxLists() {
        DesktopScope desktop;
        const std::vector<std::wstring> listed{L"Archive", L"INBOX", L"Lists", L"Sent"};
        std::wstring mailbox = L"INBOX";
        IMAPMailboxPage page(mailbox, &listed);
        Wizard wizard;
        wizard.AddPage(&page);
        QStringList changed;
        WhenModal([&](QWidget* modal) {
            QApplication::setActiveWindow(modal);
            QTest::qWait(100);
            changed = TurnOverEveryControl(qobject_cast<QWizard*>(modal)->currentPage());
            qobject_cast<QWizard*>(modal)->accept();
        });
        QVERIFY(wizard.Run(nullptr) > 0);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(Q(mailbox), QStringLiteral("INBOX"));

        MoveIMAPMessageSettings move;
        move.mailbox = L"Lists";
        MoveIMAPMessageDialog dialog(nullptr, move, &listed);
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            QTest::qWait(100);
            changed = TurnOverEveryControl(window);
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(Q(move.mailbox), QStringLiteral("Lists"));
    }

    // Plain Qt controls that nobody set up: unfocused, the turn scrolls the area instead; focused
    // by a click or by Tab, the control takes it.
    void newControlsFollowTheRule() {
        DesktopScope desktop;
        NewControlsDialog dialog;
        QStringList changed, policies;
        int scrolledBy = 0;
        QString spinFocused, sliderFocused;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            QTest::qWait(100);
            for (QWidget* control : {static_cast<QWidget*>(dialog.spin), static_cast<QWidget*>(dialog.slider),
                                     static_cast<QWidget*>(dialog.list)})
                if (control->focusPolicy() != Qt::StrongFocus) policies << Name(control);
            QScrollBar* bar = dialog.scroller->verticalScrollBar();
            dialog.scroller->ensureWidgetVisible(dialog.spin);
            const int top = bar->value();
            const QString before = State(dialog.spin);
            Turn(dialog.spin, -1);
            scrolledBy = bar->value() - top;
            if (State(dialog.spin) != before) changed << "spin box";
            changed << TurnOverEveryControl(window);
            dialog.scroller->ensureWidgetVisible(dialog.spin);
            QTest::mouseClick(dialog.spin->findChild<QLineEdit*>(), Qt::LeftButton);
            Turn(dialog.spin, 1);
            spinFocused = State(dialog.spin);
            dialog.scroller->ensureWidgetVisible(dialog.slider);
            QVERIFY(TabInto(dialog.slider));
            Turn(dialog.slider, 1);
            sliderFocused = State(dialog.slider);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QVERIFY2(policies.isEmpty(), qPrintable(policies.join("; ")));
        QVERIFY(scrolledBy > 0);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QCOMPARE(spinFocused, QStringLiteral("6"));
        QVERIFY(sliderFocused != QStringLiteral("5"));
    }
};

TAVREL_MANAGER_TEST_MAIN(WheelTest)
#include "WheelTest.moc"
