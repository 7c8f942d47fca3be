// The rules editor on a page like the account wizard's: stored rules come back byte for byte when
// nobody touches them, whatever their kind; an edited row writes a new rule; the view shows 4 rows
// and scrolls as the bar, new rows and the focus ask; rows are deleted down to one; long texts are
// kept; and everything can be done with the keyboard alone.
#include "base/Exception.h"
#include "common/Files.h"
#include "common/rules/Rules.h"
#include "manager/RuleControl.h"
#include "manager/RulesControl.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "service/accounts/AccountQueue.h"
#include "service/accounts/Config.h"
#include "support/ManagerTest.h"
#include "support/RulesPageDialog.h"
#include "support/TestEnvironment.h"
#include "support/XmlTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace managertest;

namespace {

using RulesDialog = RulesPageDialog;
// Control ids on the page dialog, looked up with Find like IDOK and IDCANCEL: kApply is the check
// box that switches the rules on and off, and kAddRule is the button that appends a row.
constexpr int kApply = RulesPageDialog::kApply;
constexpr int kAddRule = RulesPageDialog::kAddRule;

// Binary mode keeps the bytes exactly as stored, with no line-ending translation, so the fixture
// and the saved config can be compared character for character.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Cuts from the first "<rules>" through the end of the first "</rules>". The 8 is the length of
// "</rules>": with "<rules>" at 10 and "</rules>" at 50, substr(10, 48) ends at index 57, the
// closing '>'. If either tag is absent the result is empty.
std::string RulesElement(const std::string& config) {
    const auto begin = config.find("<rules>");
    const auto end = config.find("</rules>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return config.substr(begin, end + 8 - begin);
}

// Copies the shared pointers in order, so comparing two lists with == compares object identity,
// not content. An equal list means the editor kept the very same rule objects.
std::vector<std::shared_ptr<IRule>> List(const Rules& rules) { return {rules.Begin(), rules.End()}; }

// Reads rules, switched on, from the elements of single rules.
void Read(Rules& rules, const std::wstring& inner) {
    // The given elements follow the enabled flag inside one rules element, which is read at the
    // element named rules.
    tvtest::ReadAt(rules, L"rules", L"<rules><enabled>true</enabled>" + inner + L"</rules>");
}

// Builds count body rules with the texts word1 through wordN, each with the Contains test.
// BodyRules(2) yields word1 and word2, and a count of 0 yields an empty string.
std::wstring BodyRules(int count) {
    std::wstring inner;
    for (int i = 1; i <= count; ++i)
        inner += L"<rulebody><comparisontext>word" + std::to_wstring(i) +
                 L"</comparisontext><ruletest>Contains</ruletest></rulebody>";
    return inner;
}

// Writes one rule as XML and turns it into a QString, so QCOMPARE prints both sides when they
// differ.
QString Xml(const IRule& rule) { return Q(tvtest::Written(rule)); }

// The rows (1-based) whose whole height lies in the view.
QList<int> RowsInView(RulesControl* editor) {
    QList<int> shown;
    // Geometry is relative to the view, so a top above 0 means the row has scrolled off the top.
    const int height = editor->GetRowHeight();
    for (unsigned i = 0; i < editor->GetRowCount(); ++i) {
        const QRect place = editor->GetRow(i)->GetWindow()->geometry();
        // A QRect's bottom is top + height - 1. With a page of 4 rows of height h, a row at top 3h
        // ends at 4h - 1 and counts, while a row that is only partly shown does not.
        if (place.top() >= 0 && place.bottom() < RulesControl::kPageSize * height) shown << static_cast<int>(i) + 1;
    }
    return shown;
}

// Sends the key to whatever widget holds the focus at that moment, so a chain of presses follows
// the focus as each press moves it.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

}  // namespace

// Each private slot is one Qt Test case. A case builds rules, opens RulesDialog, and passes
// WhenModal a callback that gets the dialog's window while it is modal. That callback works the
// editor and then ends the dialog with OK, Cancel or Return, so checks on DoModal's result and on
// the rules come after DoModal returns.
class RulesEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before every other slot, so the dialog template is registered
    // before any test opens a RulesDialog.
    void initTestCase() {
        RulesPageDialog::RegisterTemplate();
    }

    // Every kind of stored rule, also those the four fields cannot show, goes back unchanged.
    void untouchedRulesStayByteForByte() {
        DesktopScope desktop;
        tvtest::TempRoot root;
        const std::string fixture = ReadFile(tvtest::SourcePath("tests/fixtures/config/every-rule-kind.xml"));
        // The fixture becomes the config file that Config::Load reads next.
        std::ofstream(PathFromWide(GetConfigPath()), std::ios::binary) << fixture;
        Config config;
        config.Load();
        // Saving once before any editing checks that a plain load and save keeps the rules element
        // as it is.
        SaveConfig(config);
        // The fixture is in the writer's own form, so any difference below is the editor's.
        QCOMPARE(QString::fromStdString(RulesElement(ReadFile(PathFromWide(GetConfigPath())))),
                 QString::fromStdString(RulesElement(fixture)));

        Rules& rules = std::dynamic_pointer_cast<AccountQueue>(config.GetQueues().GetQueue(0))->GetRules();
        // Keeps the original rule pointers so the check after the dialog can prove that no
        // untouched rule was replaced.
        const auto before = List(rules);
        RulesDialog dialog(rules);
        QStringList descriptions;
        QList<int> readOnly;
        // -1 is outside the valid scroll range, so the check below fails if the callback never
        // ran.
        int position = -1;
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            position = editor->GetScrollPosition();
            for (unsigned i = 0; i < editor->GetRowCount(); ++i) {
                RuleControl* row = editor->GetRow(i);
                // Only rows the editor cannot show in its fields are recorded. Rows 0 and 5 are
                // missing from the expected list, so those two are the editable ones.
                if (!row->IsReadOnly()) continue;
                readOnly << static_cast<int>(i);
                descriptions << row->GetDescriptionLabel()->text();
                // A read-only row hides its field list and comparison edit and shows its
                // description label in their place.
                QVERIFY(row->GetFieldList()->isHidden() && row->GetComparisonEdit()->isHidden());
            }
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        // The view opens at the top.
        QCOMPARE(position, 0);
        QCOMPARE(readOnly, (QList<int>{1, 2, 3, 4, 6, 7}));
        QCOMPARE(descriptions, (QStringList{
                                   "Always true: every message passes this rule",
                                   "Header \"X-Priority\" is equal to \"1\"",
                                   "Body (unknown test \"contains\") \"invoice\"",
                                   "Always false: no message passes this rule",
                                   "Header \"From\" contains \"Shop\"",
                                   "Addresses in \"Cc\" ends with \"@example.org\"",
                               }));
        // After OK, every untouched rule is still the same object and in the same order.
        QVERIFY(List(rules) == before);
        // A second save after the dialog must still give the fixture's rules element byte for
        // byte.
        SaveConfig(config);
        QCOMPARE(QString::fromStdString(RulesElement(ReadFile(PathFromWide(GetConfigPath())))),
                 QString::fromStdString(RulesElement(fixture)));
    }

    void editedRowsWriteNewRules() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, 
            L"<ruleemailaddress><headerfield>From</headerfield><comparisontext>shop@example.com</comparisontext>"
            L"<ruletest>Contains</ruletest></ruleemailaddress>"
            L"<ruleheader><headerfield>Subject</headerfield><comparisontext>Order</comparisontext>"
            L"<ruletest>Begins with</ruletest></ruleheader>"
            L"<ruletrue></ruletrue>"
            L"<ruleemailaddress><headerfield>To</headerfield><comparisontext>me@example.com</comparisontext>"
            L"<ruletest>Is equal to</ruletest></ruleemailaddress>"
            L"<rulebody><comparisontext>stop</comparisontext><ruletest>Does not contain</ruletest></rulebody>");
        const auto before = List(rules);
        RulesDialog dialog(rules);
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            // Changing only the test keeps the row's kind and its field and text, so row 0 is
            // still an email-address rule on From.
            editor->GetRow(0)->GetTestList()->setCurrentIndex(3);           // Ends with
            // Choosing Body turns the header rule into a body rule. The header field is dropped,
            // but the comparison text Order and the test Begins with carry over, as the expected
            // XML shows.
            editor->GetRow(1)->GetFieldList()->setCurrentIndex(3);          // Body
            editor->GetRow(3)->GetComparisonEdit()->setText(QStringLiteral("  you@example.com "));
            // Changed and changed back: the row is as it was.
            editor->GetRow(4)->GetTestList()->setCurrentIndex(0);
            editor->GetRow(4)->GetTestList()->setCurrentIndex(1);
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        const auto after = List(rules);
        QCOMPARE(after.size(), std::size_t{5});
        QCOMPARE(Xml(*after[0]), QStringLiteral("<ruleemailaddress><headerfield>From</headerfield><comparisontext>"
                                                "shop@example.com</comparisontext><ruletest>Ends with</ruletest>"
                                                "</ruleemailaddress>"));
        QCOMPARE(Xml(*after[1]),
                 QStringLiteral("<rulebody><comparisontext>Order</comparisontext><ruletest>Begins with</ruletest></rulebody>"));
        // Row 2 was never touched, so its rule object is kept.
        QVERIFY(after[2] == before[2]);
        // The comparison text as typed, spaces and all.
        QCOMPARE(Xml(*after[3]), QStringLiteral("<ruleemailaddress><headerfield>To</headerfield><comparisontext>"
                                                "  you@example.com </comparisontext><ruletest>Is equal to</ruletest>"
                                                "</ruleemailaddress>"));
        QVERIFY(after[4] == before[4]);
    }

    // Each case starts the six-row view at from, applies one scroll-bar action, and expects a
    // position. With 6 rows and a page of 4, the range is 0 to 2.
    void sixRowsScroll_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("proposed");  // for a drag of the thumb
        QTest::addColumn<int>("expected");
        QTest::newRow("line down") << 0 << int(QAbstractSlider::SliderSingleStepAdd) << 0 << 1;
        // Already at the bottom, a line down is clamped and stays at 2.
        QTest::newRow("line down at the bottom") << 2 << int(QAbstractSlider::SliderSingleStepAdd) << 0 << 2;
        QTest::newRow("line up at the top") << 0 << int(QAbstractSlider::SliderSingleStepSub) << 0 << 0;
        // A page is 4 rows, so a page down from 0 would reach 4 but is clamped to the maximum of
        // 2.
        QTest::newRow("page down") << 0 << int(QAbstractSlider::SliderPageStepAdd) << 0 << 2;
        QTest::newRow("page up") << 2 << int(QAbstractSlider::SliderPageStepSub) << 0 << 0;
        QTest::newRow("bottom") << 0 << int(QAbstractSlider::SliderToMaximum) << 0 << 2;
        QTest::newRow("top") << 2 << int(QAbstractSlider::SliderToMinimum) << 0 << 0;
        // Only a thumb drag uses proposed. Here the thumb is dragged to 1.
        QTest::newRow("thumb") << 0 << int(QAbstractSlider::SliderMove) << 1 << 1;
    }
    void sixRowsScroll() {
        QFETCH(int, from);
        QFETCH(int, action);
        QFETCH(int, proposed);
        QFETCH(int, expected);
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(6));
        RulesDialog dialog(rules);
        int minimum = -1, maximum = -1, page = -1, position = -1;
        bool barEnabled = false;
        QList<int> shown;
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            QScrollBar* bar = editor->GetScrollBar();
            minimum = bar->minimum();
            maximum = bar->maximum();
            page = bar->pageStep();
            barEnabled = bar->isEnabled();
            // Sets the starting position the way a thumb move would, before the action under test.
            editor->OnVScroll(QAbstractSlider::SliderMove, from);
            // A drag is simulated by moving the slider. Every other action goes through
            // triggerAction, as a click on the bar would.
            if (action == QAbstractSlider::SliderMove) {
                bar->setSliderPosition(proposed);
            } else {
                bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
            }
            position = editor->GetScrollPosition();
            shown = RowsInView(editor);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        // The result is not checked. The test only needs the values captured in the callback.
        dialog.DoModal();
        QCOMPARE(minimum, 0);
        QCOMPARE(maximum, 2);
        QCOMPARE(page, 4);
        QVERIFY(barEnabled);
        QCOMPARE(position, expected);
        // With position p, the rows p+1 to p+4 (1-based) are fully in view. At p = 2 these are
        // rows 3 to 6.
        QCOMPARE(shown, (QList<int>{expected + 1, expected + 2, expected + 3, expected + 4}));
    }

    void fourRowsDoNotScroll() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(4));
        RulesDialog dialog(rules);
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            // With no more rows than a page, the bar stays visible but disabled, and its range is
            // 0 to 0.
            QVERIFY(!editor->GetScrollBar()->isEnabled());
            QVERIFY(editor->GetScrollBar()->isVisible());
            QCOMPARE(editor->GetScrollBar()->maximum(), 0);
            // Asking for the bottom has nowhere to go, so the position stays 0.
            editor->OnVScroll(QAbstractSlider::SliderToMaximum, 0);
            QCOMPARE(editor->GetScrollPosition(), 0);
            QCOMPARE(RowsInView(editor), (QList<int>{1, 2, 3, 4}));
            // A fifth row goes to the end of the list and the view follows.
            Find<QPushButton>(window, kAddRule)->click();
            QCOMPARE(editor->GetScrollPosition(), 1);
            QCOMPARE(RowsInView(editor), (QList<int>{2, 3, 4, 5}));
            QVERIFY(editor->GetScrollBar()->isEnabled());
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
    }

    void addingAtTheBottomAndDeletingThere() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(6));
        RulesDialog dialog(rules);
        QList<int> afterAdd, afterDelete;
        int positionAfterAdd = -1, positionAfterDelete = -1;
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            // A seventh row is added, and the view follows to 7 - 4 = 3.
            Find<QPushButton>(window, kAddRule)->click();
            positionAfterAdd = editor->GetScrollPosition();
            afterAdd = RowsInView(editor);
            // The last row goes first, so that index 5 is the last row when it is deleted next.
            editor->GetRow(6)->GetDeleteButton()->click();
            editor->GetRow(5)->GetDeleteButton()->click();
            // With 5 rows the maximum is 5 - 4 = 1, so the position drops from 3 to 1.
            positionAfterDelete = editor->GetScrollPosition();
            afterDelete = RowsInView(editor);
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QCOMPARE(positionAfterAdd, 3);
        QCOMPARE(afterAdd, (QList<int>{4, 5, 6, 7}));
        QCOMPARE(positionAfterDelete, 1);
        QCOMPARE(afterDelete, (QList<int>{2, 3, 4, 5}));
        QCOMPARE(List(rules).size(), std::size_t{5});
    }

    void deletingDownToOneRow() {
        DesktopScope desktop;
        Rules rules;
        // Four rules: a true rule, word1, word2 and a false rule. Deleting row 0 again and again
        // leaves only the false rule.
        Read(rules, L"<ruletrue></ruletrue>" + BodyRules(2) + L"<rulefalse></rulefalse>");
        const auto last = List(rules).back();
        RulesDialog dialog(rules);
        bool loneDeleteEnabled = true;
        unsigned rowsAfterLoneDelete = 0;
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            // A read-only row is deleted like any other.
            while (editor->GetRowCount() > 1) editor->GetRow(0)->GetDeleteButton()->click();
            RuleControl* lone = editor->GetRow(0);
            loneDeleteEnabled = lone->GetDeleteButton()->isEnabled();
            // Sends the click command straight to the editor, past the disabled button. Even this
            // way the editor keeps its last row.
            editor->SendCommand(0, BN_CLICKED, lone->GetWindow());
            rowsAfterLoneDelete = editor->GetRowCount();
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY(!loneDeleteEnabled);
        QCOMPARE(rowsAfterLoneDelete, 1u);
        QCOMPARE(List(rules).size(), std::size_t{1});
        // The remaining row is still the stored false rule, as the same object.
        QVERIFY(List(rules).front() == last);
    }

    void longComparisonTextsAreKept() {
        DesktopScope desktop;
        // 300 characters, longer than a short edit field would hold, to show that nothing is cut
        // off on display or on save.
        const std::wstring stored(300, L's');
        Rules rules;
        Read(rules, L"<rulebody><comparisontext>" + stored +
                                L"</comparisontext><ruletest>Contains</ruletest></rulebody>");
        RulesDialog dialog(rules);
        int shownLength = 0;
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            shownLength = static_cast<int>(editor->GetRow(0)->GetComparisonEdit()->text().size());
            Find<QPushButton>(window, kAddRule)->click();
            // Typing goes through key events, so any length limit on the edit would apply here.
            QTest::keyClicks(editor->GetRow(1)->GetComparisonEdit(), QString(300, QLatin1Char('t')));
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QCOMPARE(shownLength, 300);
        const auto after = List(rules);
        QCOMPARE(after.size(), std::size_t{2});
        QCOMPARE(Q(std::dynamic_pointer_cast<RuleBody>(after[0])->GetComparisonText()), Q(stored));
        // The added row, given only a text, comes back as an email-address rule, so that is the
        // kind a new row starts with.
        auto typed = std::dynamic_pointer_cast<RuleEmailAddress>(after[1]);
        QVERIFY(typed);
        QCOMPARE(typed->GetComparisonText().size(), std::size_t{300});
    }

    // Adds, fills in and deletes rows with the keyboard only, and then ends the dialog with
    // Return.
    void keyboardAlone() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(2));
        const auto second = List(rules)[1];
        RulesDialog dialog(rules);
        bool addedRowsDeleteFocused = false;
        bool nextRowFocusedAfterDelete = false;
        WhenModal([&](QWidget* window) {
            // Key events and focus changes need an active window.
            QApplication::setActiveWindow(window);
            RulesControl* editor = dialog.Editor();
            // Add a row from the button, then go back into it.
            Find<QPushButton>(window, kAddRule)->setFocus();
            // Space presses the Add button, and the new row becomes index 2.
            Press(Qt::Key_Space);
            // Going back one stop from Add lands on the new row's Delete button, the last stop in
            // that row.
            Press(Qt::Key_Tab, Qt::ShiftModifier);
            addedRowsDeleteFocused = QApplication::focusWidget() == editor->GetRow(2)->GetDeleteButton();
            Press(Qt::Key_Tab, Qt::ShiftModifier);
            // The stop before Delete is the comparison edit, and the typed text becomes the rule's
            // comparison text.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("urgent"));
            Press(Qt::Key_Tab, Qt::ShiftModifier);
            // One Down on the test list, and two Downs on the field list below, give the Does not
            // contain test and the Subject field checked at the end.
            Press(Qt::Key_Down);
            Press(Qt::Key_Tab, Qt::ShiftModifier);
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
            // Delete the first row from the check box above the editor.
            Find<QCheckBox>(window, kApply)->setFocus();
            // From the check box, the four Tabs pass row 0's field list, test list and comparison
            // edit and stop on its Delete button.
            for (int i = 0; i < 4; ++i) Press(Qt::Key_Tab);
            Press(Qt::Key_Space);
            // After row 0 is deleted, the focus moves to the field list of the row that takes its
            // place at index 0.
            nextRowFocusedAfterDelete = QApplication::focusWidget() == editor->GetRow(0)->GetFieldList();
            // Return triggers the dialog's default button, and DoModal returns IDOK.
            Press(Qt::Key_Return);
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY(addedRowsDeleteFocused);
        QVERIFY(nextRowFocusedAfterDelete);
        const auto after = List(rules);
        QCOMPARE(after.size(), std::size_t{2});
        // The first rule is gone, and the second rule is kept as the same object.
        QVERIFY(after[0] == second);
        QCOMPARE(Xml(*after[1]), QStringLiteral("<ruleheader><headerfield>Subject</headerfield><comparisontext>urgent"
                                                "</comparisontext><ruletest>Does not contain</ruletest></ruleheader>"));
    }

    void focusScrollsRowsIntoView() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(6));
        RulesDialog dialog(rules);
        QList<int> down, up;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            RulesControl* editor = dialog.Editor();
            // Row index 3 is the last row fully in view at position 0.
            editor->GetRow(3)->GetDeleteButton()->setFocus();
            // The first Tab goes to the field list of row index 4, which lies below the page.
            Press(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() == editor->GetRow(4)->GetFieldList());
            Press(Qt::Key_Tab);
            // The second Tab moves the focus on within row 5. By then the view has scrolled by one
            // row so that row 5 is fully shown.
            down = RowsInView(editor);
            // Giving the focus to a row above the view scrolls back up until that row is in view.
            editor->GetRow(0)->GetDeleteButton()->setFocus();
            up = RowsInView(editor);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QCOMPARE(down, (QList<int>{2, 3, 4, 5}));
        QCOMPARE(up, (QList<int>{1, 2, 3, 4}));
    }

    // The wheel scrolls the rows, also over a list; it never picks another field or test. The
    // wheel comes as the window system delivers it (spontaneous, through the application's
    // notify), which first gives the focus to a control that takes it by the wheel.
    void wheelScrollsRowsNotRules() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(6));
        RulesDialog dialog(rules);
        QList<int> positions;
        QStringList fields, tests;
        bool focused = true;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            RulesControl* editor = dialog.Editor();
            // The view starts at the bottom, position 2, where row indexes 3 and 4 are both in
            // view.
            editor->GetScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            // Up over "Body", which a list would turn into "Subject", and over "Contains".
            for (QComboBox* list : {editor->GetRow(3)->GetFieldList(), editor->GetRow(4)->GetTestList()}) {
                const QPoint at = list->rect().center();
                // One notch up, 120, takes the view from 2 to 0, and one notch down, -120, takes
                // it back to 2, so the positions read 0, 2, 0, 2.
                for (const int delta : {120, -120}) {
                    // A vertical angle delta with no pixel delta, no buttons and no modifiers, as
                    // a plain mouse wheel sends it.
                    QWheelEvent turn(at, list->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                     Qt::NoModifier, Qt::NoScrollPhase, false);
                    // Marked spontaneous so that notify handles the event as one from the window
                    // system, including the focus change that a wheel can cause.
                    QSpontaneKeyEvent::setSpontaneous(&turn);
                    qApp->notify(list, &turn);
                    positions << editor->GetScrollPosition();
                }
                // Neither list may take the focus from the wheel.
                focused = focused && list->hasFocus();
                // The field and test read back unchanged after each pair of notches.
                fields << editor->GetRow(3)->GetFieldList()->currentText();
                tests << editor->GetRow(4)->GetTestList()->currentText();
            }
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QCOMPARE(positions, (QList<int>{0, 2, 0, 2}));
        QVERIFY(!focused);
        QCOMPARE(fields, (QStringList{"Body", "Body"}));
        QCOMPARE(tests, (QStringList{"Contains", "Contains"}));
    }

    void enabledAndDisabledAsOne() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(1));
        // The rules start switched off, so the rows open disabled.
        rules.Enabled() = false;
        RulesDialog dialog(rules);
        WhenModal([&](QWidget* window) {
            RulesControl* editor = dialog.Editor();
            RuleControl* row = editor->GetRow(0);
            const auto children = {static_cast<QWidget*>(row->GetFieldList()), static_cast<QWidget*>(row->GetTestList()),
                                   static_cast<QWidget*>(row->GetComparisonEdit())};
            for (QWidget* child : children) QVERIFY(!child->isEnabled());
            // Delete is off here both because the rules are off and because this is the only row.
            QVERIFY(!row->GetDeleteButton()->isEnabled());
            // Switching the rules on enables the row's field list, test list and comparison edit.
            Find<QCheckBox>(window, kApply)->click();
            for (QWidget* child : children) QVERIFY(child->isEnabled());
            // A lone row keeps its Delete off; a second row turns both on.
            QVERIFY(!row->GetDeleteButton()->isEnabled());
            Find<QPushButton>(window, kAddRule)->click();
            QVERIFY(row->GetDeleteButton()->isEnabled());
            QVERIFY(editor->GetRow(1)->GetDeleteButton()->isEnabled());
            // Switching off again disables every row, the added one included, and both Delete
            // buttons.
            Find<QCheckBox>(window, kApply)->click();
            QVERIFY(!editor->GetRow(1)->GetComparisonEdit()->isEnabled());
            QVERIFY(!row->GetDeleteButton()->isEnabled());
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        // The final state of the check box is written back as the rules' enabled flag.
        QVERIFY(!rules.Enabled());
        // Switched off, the rows are still written back.
        QCOMPARE(List(rules).size(), std::size_t{2});
    }

    void errorsThatStillApply() {
        DesktopScope desktop;
        Rules rules;
        Read(rules, BodyRules(2));
        const auto before = List(rules);
        RulesDialog dialog(rules);
        QStringList thrown;
        bool openAfterFailure = false;
        WhenModal([&](QWidget* window) {
            RuleControl* row = dialog.Editor()->GetRow(0);
            // Neither name is in the row's field list, and the lower-case name is not matched to
            // Subject. Each call throws, and the row stays as it was.
            for (const wchar_t* text : {L"Cc", L"subject"}) {
                try {
                    row->SetField(text);
                } catch (const Exception& exception) {
                    thrown << Q(exception.GetMessage());
                }
            }
            try {
                // A test name that is not in the list throws the same error.
                row->SetTest(L"contains");
            } catch (const Exception& exception) {
                thrown << Q(exception.GetMessage());
            }
            // A row without a field cannot be written.
            dialog.Editor()->GetRow(1)->GetFieldList()->setCurrentIndex(-1);
            // The failed OK shows one message box and leaves the dialog open, so Cancel is still
            // needed to end it.
            Find<QPushButton>(window, IDOK)->click();
            openAfterFailure = window->isVisible();
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
        QCOMPARE(thrown, QStringList(3, QStringLiteral("Error: Item not found (181 rulescontrol)")));
        QVERIFY(openAfterFailure);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        QCOMPARE(Q(desktop->Boxes()[0].text), QStringLiteral("Error: Unknown field (105 datatransfer)"));
        // After the failure and Cancel, the rules hold the same objects as before.
        QVERIFY(List(rules) == before);
    }
};

// Because the test class declares Q_OBJECT inside this .cpp file, the moc output is included right
// after it.
TAVREL_MANAGER_TEST_MAIN(RulesEditorTest)
#include "RulesEditorTest.moc"
