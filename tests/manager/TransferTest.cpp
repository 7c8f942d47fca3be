// Data transfers by value type and control kind: what each writes into and reads from a check box,
// a drop-down list and a text field, and what it refuses.
#include "base/Exception.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/RadiodataTransfer.h"
#include "manager/windows/StringDataTransfer.h"
#include "manager/windows/TransferList.h"
#include "support/ManagerTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <variant>

using namespace managertest;

namespace {

// Each id is a control's object name as decimal text; kMissing matches no control, so a lookup for
// it finds nothing.
enum Control { kCheck = 1, kList = 2, kText = 3, kMultiLine = 4, kRadioA = 5, kRadioB = 6, kMissing = 99 };

// A window with one control of each kind; the list holds "Archive", "INBOX", "Sent".
struct Window {
    QWidget widget;
    Window() {
        auto* layout = new QVBoxLayout(&widget);
        auto add = [&](QWidget* control, int id) {
            control->setObjectName(QString::number(id));
            layout->addWidget(control);
        };
        add(new QCheckBox(QStringLiteral("check")), kCheck);
        auto* list = new QComboBox();
        list->addItems({QStringLiteral("Archive"), QStringLiteral("INBOX"), QStringLiteral("Sent")});
        // With no entry selected, reading the list fails; tests that read the list select an entry
        // first.
        list->setCurrentIndex(-1);
        add(list, kList);
        auto* edit = new QLineEdit();
        edit->setMaxLength(100000);
        add(edit, kText);
        add(new QPlainTextEdit(), kMultiLine);
        add(new QRadioButton(QStringLiteral("a")), kRadioA);
        add(new QRadioButton(QStringLiteral("b")), kRadioB);
    }
    QCheckBox* check() { return Find<QCheckBox>(&widget, kCheck); }
    QComboBox* list() { return Find<QComboBox>(&widget, kList); }
    QLineEdit* text() { return Find<QLineEdit>(&widget, kText); }
};

using Value = std::variant<bool, std::int32_t, std::wstring>;

// Runs ToControl or FromControl of a DataTransfer of the value's type; the setting afterwards, or
// the exception's text.
struct Outcome {
    Value setting;
    QString error;
};

// Visits the variant by reference, so the transfer made for that alternative's type writes
// straight into value; only Exception is caught, so other exceptions reach the caller.
Outcome Transfer(Value value, int control, bool toControl, QWidget* window) {
    Outcome outcome;
    try {
        std::visit(
            [&](auto& setting) {
                // MakeDataTransfer chooses the transfer from the pointer's type: bool,
                // std::int32_t or std::wstring.
                auto transfer = MakeDataTransfer(&setting, control);
                if (toControl) {
                    transfer->ToControl(window);
                } else {
                    transfer->FromControl(window);
                }
            },
            value);
    } catch (const Exception& exception) {
        // The message is kept verbatim, so rows compare the whole text, including its bracketed
        // suffix.
        outcome.error = Q(exception.GetMessage());
    }
    // This is copied after the catch, so a transfer that threw still reports the setting as it
    // then stood.
    outcome.setting = value;
    return outcome;
}

}  // namespace

// QTest::addColumn and QFETCH need Value registered as a metatype.
Q_DECLARE_METATYPE(Value)

class TransferTest : public QObject {
    Q_OBJECT

private slots:
    // Value types bound to a control kind they give no meaning.
    void unexpected_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("toControl");
        QTest::addColumn<QString>("error");
        QTest::newRow("number to check box") << Value(std::int32_t{1}) << int(kCheck) << true
                                             << QStringLiteral("Error: Unexpected (180 datatransfer)");
        QTest::newRow("text to check box") << Value(std::wstring(L"x")) << int(kCheck) << true
                                           << QStringLiteral("Error: Unexpected (180 datatransfer)");
        QTest::newRow("bool to list") << Value(true) << int(kList) << true
                                      << QStringLiteral("Error: Unexpected (190 datatransfer)");
        QTest::newRow("text to list") << Value(std::wstring(L"INBOX")) << int(kList) << true
                                      << QStringLiteral("Error: Unexpected (190 datatransfer)");
        QTest::newRow("bool from list") << Value(true) << int(kList) << false
                                        << QStringLiteral("Error: Unexpected (200 datatransfer)");
        QTest::newRow("text from list") << Value(std::wstring(L"x")) << int(kList) << false
                                        << QStringLiteral("Error: Unexpected (200 datatransfer)");
        QTest::newRow("number from check box") << Value(std::int32_t{1}) << int(kCheck) << false
                                               << QStringLiteral("Error: Unexpected (209 datatransfer)");
        QTest::newRow("text from check box") << Value(std::wstring(L"x")) << int(kCheck) << false
                                             << QStringLiteral("Error: Unexpected (209 datatransfer)");
        // An id with no control fails with its own message, whatever the value type.
        QTest::newRow("no such control") << Value(true) << int(kMissing) << true
                                         << QStringLiteral("Control ID not found. 268435520 (276 datatransfer)");
    }
    void unexpected() {
        QFETCH(Value, value);
        QFETCH(int, control);
        QFETCH(bool, toControl);
        QFETCH(QString, error);
        Window window;
        // Index 1 is "INBOX"; with a selection present, a failed list read is due to the value
        // type, not to an empty selection.
        window.list()->setCurrentIndex(1);  // so that reading a list gets past its selection
        const Outcome outcome = Transfer(value, control, toControl, &window.widget);
        QCOMPARE(outcome.error, error);
        // A refused transfer leaves the setting exactly as it was passed in.
        QVERIFY(outcome.setting == value);
    }

    // Reading a text field: trimmed, as the type, and the old value kept when the text is not one.
    void fromText_data() {
        QTest::addColumn<Value>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Value>("after");
        // Surrounding blanks are trimmed before parsing, so " 17 " becomes 17.
        QTest::newRow("number") << Value(std::int32_t{3}) << QStringLiteral(" 17 ") << Value(std::int32_t{17});
        QTest::newRow("negative number") << Value(std::int32_t{3}) << QStringLiteral("-5") << Value(std::int32_t{-5});
        // Text that is not entirely a number, such as "12a", keeps the old 3 rather than reading a
        // prefix.
        QTest::newRow("letters in a number") << Value(std::int32_t{3}) << QStringLiteral("12a") << Value(std::int32_t{3});
        QTest::newRow("empty number") << Value(std::int32_t{3}) << QString() << Value(std::int32_t{3});
        // 2147483648 is one more than the largest std::int32_t, so it overflows and the old 3 is
        // kept.
        QTest::newRow("number too large") << Value(std::int32_t{3}) << QStringLiteral("2147483648")
                                          << Value(std::int32_t{3});
        // "1" reads as true; with "yes" the earlier true remains.
        QTest::newRow("bool one") << Value(false) << QStringLiteral("1") << Value(true);
        QTest::newRow("bool other") << Value(true) << QStringLiteral("yes") << Value(true);
        QTest::newRow("text trimmed") << Value(std::wstring(L"old")) << QStringLiteral("  new text \t")
                                      << Value(std::wstring(L"new text"));
        // Blank text is trimmed to an empty string and replaces "old"; it does not count as "not a
        // value".
        QTest::newRow("empty text") << Value(std::wstring(L"old")) << QStringLiteral("   ") << Value(std::wstring());
        const std::wstring longText(300, L'x');
        // A 300-character text is read back whole, with no truncation.
        QTest::newRow("long text whole") << Value(std::wstring(L"old")) << Q(longText) << Value(longText);
    }
    void fromText() {
        QFETCH(Value, before);
        QFETCH(QString, text);
        QFETCH(Value, after);
        Window window;
        window.text()->setText(text);
        const Outcome outcome = Transfer(before, kText, false, &window.widget);
        QCOMPARE(outcome.error, QString());
        QVERIFY(outcome.setting == after);
    }

    void toText_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        // A bool is written as "1"; text is written with its blanks, so only reading trims.
        QTest::newRow("bool") << Value(true) << QStringLiteral("1");
        QTest::newRow("number") << Value(std::int32_t{-42}) << QStringLiteral("-42");
        QTest::newRow("text") << Value(std::wstring(L" as it is ")) << QStringLiteral(" as it is ");
    }
    void toText() {
        QFETCH(Value, value);
        QFETCH(QString, text);
        Window window;
        QCOMPARE(Transfer(value, kText, true, &window.widget).error, QString());
        QCOMPARE(window.text()->text(), text);
    }

    void checkBox() {
        Window window;
        // False sends nothing: a box ticked by the window stays ticked.
        window.check()->setChecked(true);
        // Sending false leaves a ticked box ticked; sending true ticks it.
        Transfer(false, kCheck, true, &window.widget);
        QVERIFY(window.check()->isChecked());
        window.check()->setChecked(false);
        Transfer(true, kCheck, true, &window.widget);
        QVERIFY(window.check()->isChecked());
        // Reading a ticked box gives true, which replaces the false passed in.
        QVERIFY(Transfer(false, kCheck, false, &window.widget).setting == Value(true));
    }

    void numberAndList() {
        Window window;
        // A number sent to a list selects that index: 2 picks "Sent", the third entry.
        Transfer(std::int32_t{2}, kList, true, &window.widget);
        QCOMPARE(window.list()->currentText(), QStringLiteral("Sent"));
        window.list()->setCurrentIndex(1);
        // Reading gives the selected index, 1, in place of the 0 passed in.
        QVERIFY(Transfer(std::int32_t{0}, kList, false, &window.widget).setting == Value(std::int32_t{1}));
        window.list()->setCurrentIndex(-1);
        const Outcome none = Transfer(std::int32_t{5}, kList, false, &window.widget);
        // An int read from a list with nothing selected throws, and the setting keeps its 5.
        QCOMPARE(none.error, QStringLiteral("No entry of the list is selected. 268435522 (153 datatransfer)"));
        QVERIFY(none.setting == Value(std::int32_t{5}));
    }

    void textAndListEntry() {
        Window window;
        std::wstring mailbox = L"inbox";
        StringDataTransfer transfer(&mailbox, kList);
        // "inbox" selects "INBOX", so matching an entry ignores case.
        transfer.ToControl(&window.widget);
        QCOMPARE(window.list()->currentText(), QStringLiteral("INBOX"));
        // No entry of that text: the selection stays as it was.
        mailbox = L"Trash";
        transfer.ToControl(&window.widget);
        // "Trash" matches no entry, so the selection stays at index 1 from the previous send.
        QCOMPARE(window.list()->currentIndex(), 1);
        window.list()->setCurrentIndex(-1);
        // Unlike the int read, a string read with nothing selected gives an empty string and does
        // not throw.
        transfer.FromControl(&window.widget);
        QCOMPARE(Q(mailbox), QString());
        window.list()->setCurrentIndex(2);
        transfer.FromControl(&window.widget);
        QCOMPARE(Q(mailbox), QStringLiteral("Sent"));

        std::wstring text = L"  padded  ";
        StringDataTransfer field(&text, kText);
        field.ToControl(&window.widget);
        QCOMPARE(window.text()->text(), QStringLiteral("  padded  "));
        field.FromControl(&window.widget);
        // Text written with its padding reads back trimmed by default.
        QCOMPARE(Q(text), QStringLiteral("padded"));
        // A password keeps its spaces.
        std::wstring password = L"unset";
        // Spaces::Keep turns off trimming, so " a b " is read exactly as typed.
        StringDataTransfer secret(&password, kText, StringDataTransfer::Spaces::Keep);
        window.text()->setText(QStringLiteral(" a b "));
        secret.FromControl(&window.widget);
        QCOMPARE(Q(password), QStringLiteral(" a b "));
    }

    void multiLineKeepsItsLineEnds() {
        Window window;
        std::wstring body = L"first\r\nsecond\r\n";
        StringDataTransfer transfer(&body, kMultiLine);
        transfer.ToControl(&window.widget);
        body.clear();
        transfer.FromControl(&window.widget);
        // The line ends inside the text survive the round trip, but the trailing line end is
        // trimmed away.
        QCOMPARE(Q(body), QStringLiteral("first\r\nsecond"));
    }

    void radioGroup() {
        Window window;
        std::int32_t choice = 1;
        // The setting is an index into the id list: 1 ticks kRadioB, the second id.
        RadiodataTransfer transfer(&choice, {kRadioA, kRadioB});
        transfer.ToControl(&window.widget);
        QVERIFY(Find<QRadioButton>(&window.widget, kRadioB)->isChecked());
        // None ticked: the setting stays.
        Window fresh;
        choice = 7;
        // With no button ticked, reading leaves choice at 7.
        transfer.FromControl(&fresh.widget);
        QCOMPARE(choice, 7);
        // 7 is past the two ids, so sending it throws std::out_of_range; this is called directly
        // because Transfer catches only Exception.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, transfer.ToControl(&fresh.widget));
        Find<QRadioButton>(&fresh.widget, kRadioA)->setChecked(true);
        transfer.FromControl(&fresh.widget);
        // With the first id ticked, reading gives index 0.
        QCOMPARE(choice, 0);
    }

    void listSelectionIsNotTheCurrentRow() {
        QListWidget list;
        list.addItems({QStringLiteral("POP3"), QStringLiteral("IMAP")});
        // NoUpdate moves the current row without selecting it; SelectedListRow goes by the
        // selection, so it returns -1.
        list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QCOMPARE(SelectedListRow(&list), -1);
        list.setCurrentRow(1);
        QCOMPARE(SelectedListRow(&list), 1);
        list.clearSelection();
        QCOMPARE(SelectedListRow(&list), -1);
    }

    void failedPassPutsEverythingBack() {
        Window window;
        std::wstring name = L"old";
        std::int32_t count = 1;
        window.text()->setText(QStringLiteral("new"));
        window.list()->setCurrentIndex(-1);
        // Transfers run in list order: name reads "new" first, then count fails because the list
        // has no selection.
        TransferList transfers{MakeDataTransfer(&name, kText), MakeDataTransfer(&count, kList)};
        QVERIFY_THROWS_EXCEPTION(Exception, FromControls(transfers, &window.widget));
        // The whole pass failed, so name is put back to "old" even though its own read succeeded.
        QCOMPARE(Q(name), QStringLiteral("old"));
    }
};

TAVREL_MANAGER_TEST_MAIN(TransferTest)
#include "TransferTest.moc"
