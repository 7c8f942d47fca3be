// Every boundary of the framework (a control's command in a window, a wizard page, a custom
// control) shows one box for each kind of exception, with the exact text, and the window goes on.
#include "base/Exception.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Control.h"
#include "manager/windows/ControlClasses.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/CWnd.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/PropertySheetPage.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/Wizard.h"
#include "support/ManagerTest.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWizard>

#include <stdexcept>

using namespace managertest;

namespace {

enum class Kind { Framework, Standard, Other, None };

// Kind::None makes Raise return without throwing; it is the default, and the wizard test switches
// to it once the page should pass.
void Raise(Kind kind) {
    switch (kind) {
    case Kind::Framework: throw Exception(L"The framework's own error");
    case Kind::Standard: throw std::runtime_error("a standard error");
    case Kind::Other: throw 42;
    case Kind::None: return;
    }
}

// Expected holds what the box must show for one kind; CheckOneBox compares each field.
struct Expected {
    std::wstring text;
    std::wstring caption;
    DesktopServices::Icon icon;
};

// Framework errors show their own message with an empty caption and no icon, standard ones show
// what() under a fixed caption with the error icon; the default case covers Kind::Other, as
// AddKinds never adds a row for None.
Expected ExpectedBox(Kind kind) {
    switch (kind) {
    case Kind::Framework: return {L"The framework's own error", L"", DesktopServices::Icon::None};
    case Kind::Standard: return {L"a standard error", L"Error std::exception", DesktopServices::Icon::Error};
    default: return {L"An unknown exception has occured", L"Tavrel", DesktopServices::Icon::Error};
    }
}

// A window with two buttons: 3001 throws the kind asked for, 3002 counts its clicks.
class ThrowingWindow : public CWnd {
public:
    // Set kind before clicking button 3001; counted only rises through button 3002.
    Kind kind = Kind::None;
    int counted = 0;

    // Raise is called inside OnCommand, so the throw leaves through DispatchCommand, the boundary
    // that must turn it into a box.
    void OnCommand(int id, int) override {
        if (id == 3001) Raise(kind);
        if (id == 3002) ++counted;
    }

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override {
        QWidget* window = CWnd::MakeWindow(params, parent);
        auto* layout = new QVBoxLayout(window);
        for (int id : {3001, 3002}) {
            // The object name is the id as text, which lets Find reach each button by its number.
            auto* button = new QPushButton(QString::number(id), window);
            button->setObjectName(QString::number(id));
            layout->addWidget(button);
        }
        // Clicks on the window's child controls reach DispatchCommand with the control's id, which
        // in turn calls OnCommand.
        ConnectControlCommands(window, [this](int id, int code) { DispatchCommand(id, code); });
        return window;
    }
};

// A custom control whose command from its own button throws.
class ThrowingControl : public Control {
public:
    // Static because the factory registered in initTestCase builds the instance, so the test
    // cannot set a field on it before it exists; customControl resets both before each row.
    static inline Kind kind = Kind::None;
    static inline int counted = 0;

    explicit ThrowingControl(QWidget* window) : Control(window) {}

    void OnCreate() override {
        // Parented to the control's window, so findChild on the control finds it under the name
        // "go".
        auto* button = new QPushButton(QStringLiteral("go"), GetWindow());
        button->setObjectName(QStringLiteral("go"));
        // SendCommand with id 0 and BN_CLICKED sends the click through the control's command
        // boundary to OnCommand.
        QObject::connect(button, &QAbstractButton::clicked, GetWindow(),
                         [this, button] { SendCommand(0, BN_CLICKED, button); });
    }
    void OnCommand(int, int, QWidget*) override {
        // counted rises before Raise, so a click that throws is still counted: two clicks give 2.
        ++counted;
        Raise(kind);
    }
};

class ThrowingPage : public PropertySheetPage {
public:
    Kind kind = Kind::None;
    using PropertySheetPage::PropertySheetPage;
    // Only PSN_WIZNEXT can throw; otherwise 0 is returned and the wizard moves on, which
    // pageAfterFix being 1 shows.
    std::intptr_t OnNotify(int code) override {
        if (code == PSN_WIZNEXT) Raise(kind);
        return 0;
    }
};

// Each slot with a _data partner runs once per row added here, three times in all.
void AddKinds() {
    QTest::addColumn<int>("kind");
    QTest::newRow("Exception") << static_cast<int>(Kind::Framework);
    QTest::newRow("std::exception") << static_cast<int>(Kind::Standard);
    QTest::newRow("anything else") << static_cast<int>(Kind::Other);
}

// Exactly one box is required, so a boundary that shows two boxes or none fails, and its only
// button must be OK.
void CheckOneBox(ScriptedDesktop& desktop, Kind kind) {
    const auto boxes = desktop.Boxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    const Expected expected = ExpectedBox(kind);
    QCOMPARE(Q(boxes[0].text), Q(expected.text));
    QCOMPARE(Q(boxes[0].caption), Q(expected.caption));
    QVERIFY(boxes[0].icon == expected.icon);
    QVERIFY(boxes[0].buttons == DesktopServices::Buttons::Ok);
}

}  // namespace

class BoundaryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Templates 9401 and 9402 back the wizard's two pages.
        DialogTemplates::Register(9401, [](TemplateBuilder& b) {
            b.Caption(L"Page one");
            b.Edit(1006);
        });
        DialogTemplates::Register(9402, [](TemplateBuilder& b) { b.Edit(1006); });
        // The same name is passed to ControlClasses::Create in customControl.
        ControlClasses::Register(L"Throwing Control",
                                 [](QWidget* window) { return std::make_unique<ThrowingControl>(window); });
    }

    void windowCommand_data() { AddKinds(); }
    void windowCommand() {
        QFETCH(int, kind);
        DesktopScope desktop;
        ThrowingWindow window;
        window.kind = static_cast<Kind>(kind);
        QVERIFY(window.Create(nullptr));
        Find<QPushButton>(window.GetHwnd(), 3001)->click();
        CheckOneBox(*desktop, window.kind);
        // The window goes on: its other button works, and the failing one fails again the same way.
        Find<QPushButton>(window.GetHwnd(), 3002)->click();
        QCOMPARE(window.counted, 1);
        // A second failure must give a second box, so the first throw left nothing behind that
        // would hide later ones.
        Find<QPushButton>(window.GetHwnd(), 3001)->click();
        QCOMPARE(desktop->Boxes().size(), std::size_t{2});
    }

    void customControl_data() { AddKinds(); }
    void customControl() {
        QFETCH(int, kind);
        DesktopScope desktop;
        ThrowingControl::kind = static_cast<Kind>(kind);
        ThrowingControl::counted = 0;
        QWidget dialog;
        auto* control = ControlClasses::Create(L"Throwing Control", L"", &dialog, TV_HERE);
        // The name 1032 is the id that GetControl looks up at the end of this test.
        control->setObjectName(QStringLiteral("1032"));
        auto* button = control->findChild<QPushButton*>(QStringLiteral("go"));
        button->click();
        CheckOneBox(*desktop, ThrowingControl::kind);
        // The box belongs to the control.
        QCOMPARE(desktop->Boxes()[0].owner, static_cast<QWidget*>(control));
        button->click();
        QCOMPARE(ThrowingControl::counted, 2);
        // After two throws the control can still be found by its id on the dialog.
        QVERIFY(GetControl<ThrowingControl>(&dialog, 1032) != nullptr);
    }

    void wizardPage_data() { AddKinds(); }
    void wizardPage() {
        QFETCH(int, kind);
        DesktopScope desktop;
        ThrowingPage first(9401, L"");
        ThrowingPage second(9402, L"");
        first.kind = static_cast<Kind>(kind);
        Wizard wizard;
        wizard.AddPage(&first);
        wizard.AddPage(&second);
        // -2 is no wizard page id, so if the modal callback never ran, both comparisons fail.
        int pageAfterThrow = -2;
        int pageAfterFix = -2;
        // The callback runs while Run is blocked in the modal wizard and ends it with reject.
        WhenModal([&](QWidget* modal) {
            auto* window = qobject_cast<QWizard*>(modal);
            window->next();
            // The page that threw must still be current, id 0.
            pageAfterThrow = window->currentId();
            first.kind = Kind::None;
            window->next();
            pageAfterFix = window->currentId();
            window->reject();
        });
        // Rejecting the wizard makes Run return 0.
        QCOMPARE(wizard.Run(nullptr), std::intptr_t{0});
        // Shown, not swallowed; the page stays, and works once the fault is gone.
        CheckOneBox(*desktop, static_cast<Kind>(kind));
        QCOMPARE(pageAfterThrow, 0);
        QCOMPARE(pageAfterFix, 1);
    }

    void secondApplicationObject() {
        try {
            // While an application object exists, making another one must throw; GetApp afterwards
            // shows the first is still there.
            CWinApp second;
            QFAIL("a second application object was made");
        } catch (const Exception& exception) {
            QCOMPARE(Q(exception.GetMessage()),
                     QStringLiteral("Error!  An instance of CWinApp (or a class derived from CWinApp) is already running"));
        }
        QVERIFY(GetApp() != nullptr);
    }

    void getControlErrors() {
        QWidget dialog;
        auto* plain = new QPushButton(&dialog);
        plain->setObjectName(QStringLiteral("1003"));
        try {
            // No child of the dialog has the id 1032, so the lookup fails before any cast.
            GetControl<ThrowingControl>(&dialog, 1032);
            QFAIL("no exception");
        } catch (const Exception& exception) {
            QCOMPARE(Q(exception.GetMessage()), QStringLiteral("Control ID not found. 268435520 (127 control)"));
        }
        try {
            // The child with id 1003 exists but is a plain QPushButton, not a ThrowingControl, so
            // the cast fails.
            GetControl<ThrowingControl>(&dialog, 1003);
            QFAIL("no exception");
        } catch (const Exception& exception) {
            QCOMPARE(Q(exception.GetMessage()), QStringLiteral("Error: Dynamic cast failure (130 control)"));
        }
    }
};

TAVREL_MANAGER_TEST_MAIN(BoundaryTest)
#include "BoundaryTest.moc"
