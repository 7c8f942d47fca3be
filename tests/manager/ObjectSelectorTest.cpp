// The kind lists and the object selector: which kinds each list offers, how a row is drawn (48
// pixels, the icon 8 pixels in, the descriptions in one column 64 pixels past the widest name's
// width), and how the user chooses: OK without a choice makes nothing, Cancel makes nothing, a
// double click or the arrows and Enter choose.
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintBody.h"
#include "manager/Icons.h"
#include "manager/KindList.h"
#include "manager/ObjectSelector.h"
#include "manager/ObjectSelectorRows.h"
#include "manager/windows/Commands.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/ManagerTest.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <typeinfo>

using namespace managertest;

namespace {

QStringList Names(const KindList& kinds) {
    QStringList names;
    for (std::size_t i = 0; i < kinds.GetCount(); ++i) names << Q(kinds.GetAt(i).GetName(false));
    return names;
}

QStringList Entries(QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

// The columns of a band of rows [top, top + height) that hold a pixel other than `background`.
std::vector<bool> InkedColumns(const QImage& image, int top, int height, QColor background) {
    std::vector<bool> inked(static_cast<std::size_t>(image.width()), false);
    for (int y = top; y < top + height && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) inked[static_cast<std::size_t>(x)] = true;
    return inked;
}

int FirstInked(const std::vector<bool>& inked, int from) {
    for (int x = from; x < static_cast<int>(inked.size()); ++x)
        if (inked[static_cast<std::size_t>(x)]) return x;
    return -1;
}

struct RowPicture {
    int rowHeight = 0;
    int widest = 0;
    bool iconInPlace = false;          // the kind's icon, drawn from (8, 8) of the row
    int firstInked = -1;               // the first inked column of the row
    int nameLeft = -1;                 // first inked column from x = 40
    int descriptionLeft = -1;          // first inked column after the widest name
    int gapInk = -1;                   // an inked column between the names and the descriptions
};

// True when the 32 x 32 block of `image` at `at` shows `icon` as drawn over `background`.
bool ShowsIcon(const QImage& image, QPoint at, const QIcon& icon, QColor background) {
    QImage expected(32, 32, QImage::Format_ARGB32);
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, icon.pixmap(32, 32));
    }
    const QImage block = image.copy(QRect(at, QSize(32, 32))).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (block.pixel(x, y) != expected.pixel(x, y)) return false;
    return true;
}

// Draws the selector's list for `kindList` and measures its second row (neither selected nor
// current, so that only the row's own drawing is in it).
RowPicture MeasureRow(int kindList) {
    RowPicture measured;
    ObjectSelector selector(nullptr, kindList);
    WhenModal([&](QWidget* window) {
        auto* list = Find<QListWidget>(window, ObjectSelector::kList);
        list->clearFocus();
        list->selectionModel()->clear();
        const QRect row = list->visualItemRect(list->item(1));
        measured.rowHeight = row.height();
        auto* rows = dynamic_cast<ObjectSelectorRows*>(list->itemDelegate());
        measured.widest = rows->WidestName(list->font());
        const QImage image = list->viewport()->grab().toImage();
        const QColor base = list->palette().color(QPalette::Base);
        const auto whole = InkedColumns(image, row.top(), row.height(), base);
        measured.firstInked = FirstInked(whole, 0);
        measured.iconInPlace = ShowsIcon(image, row.topLeft() + QPoint(8, 8),
                                         LoadIcon(KindList(kindList).GetAt(1).GetIconId()), base);
        measured.nameLeft = FirstInked(whole, 40);
        measured.gapInk = FirstInked(whole, 48 + measured.widest + 1);
        if (measured.gapInk >= measured.widest + 64) measured.gapInk = -1;
        measured.descriptionLeft = FirstInked(whole, 48 + measured.widest + 1);
        selector.OnCancel();
    });
    selector.DoModal();
    return measured;
}

}  // namespace

class ObjectSelectorTest : public QObject {
    Q_OBJECT

private slots:
    void kindLists() {
        const QStringList pop3 = {"Print Body",  "Print Attachments", "Delete Message", "Play Sound",
                                  "Run Program", "Save Message",      "Forward message"};
        QCOMPARE(Names(KindList(KindList::kPop3Actions)), pop3);
        QCOMPARE(Names(KindList(KindList::kImapActions)), pop3 + QStringList{"Move Message"});
        QCOMPARE(Names(KindList(KindList::kAccounts)), (QStringList{"POP3", "IMAP"}));
        QCOMPARE(KindList(3).GetCount(), std::size_t{0});
        QCOMPARE(KindList(-1).GetCount(), std::size_t{0});

        // A new object of the prototype's kind, never the prototype itself.
        const KindList imap(KindList::kImapActions);
        const auto move = imap.Create(7);
        QVERIFY(std::dynamic_pointer_cast<MoveIMAPMessage>(move));
        QVERIFY(move.get() != &imap.GetAt(7));
        QVERIFY(std::dynamic_pointer_cast<PrintBody>(imap.Create(0)));
        const KindList accounts(KindList::kAccounts);
        QVERIFY(std::dynamic_pointer_cast<Pop3Queue>(accounts.Create(0)));
        QVERIFY(std::dynamic_pointer_cast<IMAPQueue>(accounts.Create(1)));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, accounts.Create(2));
    }

    void listEntriesTitleAndHelp() {
        DesktopScope desktop;
        QStringList pop3Entries, imapEntries;
        QString defaultTitle, queueTitle;
        ObjectSelector pop3(nullptr, KindList::kPop3Actions);
        WhenModal([&](QWidget* window) {
            defaultTitle = window->windowTitle();
            pop3Entries = Entries(Find<QListWidget>(window, ObjectSelector::kList));
            Find<QPushButton>(window, IDHELP)->click();
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QCOMPARE(pop3.DoModal(), std::intptr_t{IDCANCEL});
        ObjectSelector imap(nullptr, KindList::kImapActions);
        imap.SetTitle(L"Select Queue Type");
        WhenModal([&](QWidget* window) {
            queueTitle = window->windowTitle();
            imapEntries = Entries(Find<QListWidget>(window, ObjectSelector::kList));
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        imap.DoModal();
        QCOMPARE(defaultTitle, QStringLiteral("Select New Action"));
        QCOMPARE(queueTitle, QStringLiteral("Select Queue Type"));
        QCOMPARE(imapEntries.last(), QStringLiteral("Move Message"));
        QVERIFY(!pop3Entries.contains(QStringLiteral("Move Message")));
        QCOMPARE(pop3Entries.size(), 7);
        const auto help = desktop->calls;
        QCOMPARE(help.size(), std::size_t{1});
        QCOMPARE(help[0].kind, std::string("help"));
        QCOMPARE(help[0].topic, 180);
    }

    // The description column starts 64 pixels past the widest name's width, so it moves with the
    // names of the list.
    void rowGeometry_data() {
        QTest::addColumn<int>("kindList");
        QTest::newRow("actions") << KindList::kImapActions;
        QTest::newRow("accounts") << KindList::kAccounts;
    }
    void rowGeometry() {
        QFETCH(int, kindList);
        DesktopScope desktop;
        const RowPicture row = MeasureRow(kindList);
        QCOMPARE(row.rowHeight, 48);
        QVERIFY(row.iconInPlace);
        QVERIFY(row.firstInked >= 8);
        // Text starts at its column or within a pixel or two of it (the glyphs' side bearing).
        QVERIFY2(row.nameLeft >= 48 && row.nameLeft <= 50, qPrintable(QString::number(row.nameLeft)));
        QCOMPARE(row.gapInk, -1);
        QVERIFY2(row.descriptionLeft >= row.widest + 64 && row.descriptionLeft <= row.widest + 66,
                 qPrintable(QStringLiteral("%1 for widest %2").arg(row.descriptionLeft).arg(row.widest)));
    }

    void okWithoutAChoiceMakesNothing() {
        DesktopScope desktop;
        std::intptr_t result = 0;
        int selection = 0;
        {
            ObjectSelector selector(nullptr, KindList::kAccounts);
            WhenModal([](QWidget* window) {
                // The list has the focus, and so a current row, but nothing is chosen.
                QApplication::setActiveWindow(window);
                Find<QListWidget>(window, ObjectSelector::kList)->setFocus();
                Find<QPushButton>(window, IDOK)->click();
            });
            result = selector.DoModal();
            selection = selector.GetSelection();
        }
        QCOMPARE(result, std::intptr_t{IDOK});
        QCOMPARE(selection, -1);
        WhenModal([](QWidget* window) { Find<QPushButton>(window, IDOK)->click(); });
        QVERIFY(!SelectNewObject(nullptr, KindList::kAccounts, L"Select Queue Type"));
    }

    void cancelAfterAChoiceMakesNothing() {
        DesktopScope desktop;
        WhenModal([](QWidget* window) {
            Find<QListWidget>(window, ObjectSelector::kList)->setCurrentRow(1);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QVERIFY(!SelectNewObject(nullptr, KindList::kAccounts));
        ObjectSelector selector(nullptr, KindList::kAccounts);
        WhenModal([](QWidget* window) {
            Find<QListWidget>(window, ObjectSelector::kList)->setCurrentRow(1);
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QCOMPARE(selector.DoModal(), std::intptr_t{IDCANCEL});
        QCOMPARE(selector.GetSelection(), -1);
    }

    void doubleClickChooses() {
        DesktopScope desktop;
        WhenModal([](QWidget* window) {
            auto* list = Find<QListWidget>(window, ObjectSelector::kList);
            // As a mouse does it: a click, then the second press that makes it a double click.
            const QPoint row = list->visualItemRect(list->item(7)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        });
        const auto made = SelectNewObject(nullptr, KindList::kImapActions);
        QVERIFY(std::dynamic_pointer_cast<MoveIMAPMessage>(made));
    }

    void arrowsAndEnterChoose() {
        DesktopScope desktop;
        ObjectSelector selector(nullptr, KindList::kPop3Actions);
        int shownSelected = -2;
        int firstDown = -2;
        WhenModal([&](QWidget* window) {
            QApplication::setActiveWindow(window);
            auto* list = Find<QListWidget>(window, ObjectSelector::kList);
            list->setFocus();
            // The first Down selects the first entry.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            firstDown = list->selectedItems().size() == 1 ? list->row(list->selectedItems().front()) : -1;
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
                QTest::keyClick(QApplication::focusWidget(), key);
            const auto selected = list->selectedItems();
            shownSelected = selected.size() == 1 ? list->row(selected.front()) : -1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(selector.DoModal(), std::intptr_t{IDOK});
        QVERIFY(shownSelected >= 0);
        QCOMPARE(firstDown, 0);
        QCOMPARE(selector.GetSelection(), shownSelected);
        QCOMPARE(selector.GetSelection(), 2);
    }
};

TAVREL_MANAGER_TEST_MAIN(ObjectSelectorTest)
#include "ObjectSelectorTest.moc"
