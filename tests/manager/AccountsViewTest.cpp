// The account list of the main window: one 48-pixel row per account with its kind's icon and its
// display name, the first account selected after every refill, and nothing drawn or selected for
// a configuration without accounts.
#include "base/Exception.h"
#include "manager/AccountsView.h"
#include "manager/Icons.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/ManagerTest.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>

using namespace managertest;

namespace {

std::shared_ptr<IQueue> Account(std::shared_ptr<AccountQueue> queue, const wchar_t* name) {
    queue->Name() = name;
    return queue;
}

// True when the 32 x 32 block of `image` at `at` shows `icon` drawn over `background`.
bool ShowsIcon(const QImage& image, QPoint at, const QIcon& icon, QColor background) {
    QImage expected(32, 32, QImage::Format_ARGB32);
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, icon.pixmap(32, 32));
    }
    return image.copy(QRect(at, QSize(32, 32))).convertToFormat(QImage::Format_ARGB32) == expected;
}

// Whether any pixel of the band differs from `colour`.
bool Inked(const QImage& image, const QRect& band, QColor colour) {
    for (int y = band.top(); y <= band.bottom() && y < image.height(); ++y)
        for (int x = band.left(); x <= band.right() && x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour) return true;
    return false;
}

struct Fixture {
    QWidget host;
    AccountsView view;
    QListWidget* list = nullptr;
    Fixture() {
        host.resize(400, 300);
        QVERIFY(view.Create(&host));
        list = qobject_cast<QListWidget*>(view.GetHwnd());
        QVERIFY(list);
        list->setGeometry(0, 0, 400, 300);
        host.show();
    }
};

}  // namespace

class AccountsViewTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheAccounts() {
        Fixture f;
        QCOMPARE(f.list->objectName(), QString("2018"));
        Config config;
        config.GetQueues().Add(Account(std::make_shared<Pop3Queue>(), L"Home"));
        config.GetQueues().Add(Account(std::make_shared<IMAPQueue>(), L"Work"));
        config.GetQueues().Add(Account(std::make_shared<Pop3Queue>(), L"Shop"));
        f.view.Refill(config);
        QCOMPARE(f.list->count(), 3);
        QCOMPARE(f.view.GetSelection(), 0);
        QCOMPARE(f.list->visualItemRect(f.list->item(1)).height(), 48);
        QCOMPARE(f.list->visualItemRect(f.list->item(2)).top(), 96);

        // The user's choice goes at the next refill, which also follows a shorter list.
        f.list->setCurrentRow(2);
        QCOMPARE(f.view.GetSelection(), 2);
        config.GetQueues().Remove(2);
        f.view.Refill(config);
        QCOMPARE(f.list->count(), 2);
        QCOMPARE(f.view.GetSelection(), 0);

        // The second row (not selected): the IMAP icon at (8, 8) and the name from 48 pixels.
        f.list->clearFocus();
        const QImage image = f.list->viewport()->grab().toImage();
        const QColor base = f.list->palette().color(QPalette::Base);
        const QRect row = f.list->visualItemRect(f.list->item(1));
        QVERIFY(ShowsIcon(image, row.topLeft() + QPoint(8, 8), LoadIcon(146), base));
        QVERIFY(!Inked(image, QRect(row.left() + 40, row.top(), 8, 48), base));
        QVERIFY(Inked(image, QRect(row.left() + 48, row.top(), 60, 48), base));
        // The account's name is drawn, not the kind's: renaming changes the row.
        std::dynamic_pointer_cast<AccountQueue>(config.GetQueues().GetQueue(1))->Name() = L"Workplace account";
        f.list->viewport()->repaint();
        const QImage renamed = f.list->viewport()->grab().toImage();
        QVERIFY(Inked(renamed, QRect(row.left() + 120, row.top(), 80, 48), base));
        QVERIFY(!Inked(image, QRect(row.left() + 120, row.top(), 80, 48), base));
    }

    void noAccountsDrawsAndSelectsNothing() {
        Fixture f;
        Config filled;
        filled.GetQueues().Add(Account(std::make_shared<Pop3Queue>(), L"Home"));
        f.view.Refill(filled);
        Config empty;
        f.view.Refill(empty);
        QCOMPARE(f.list->count(), 0);
        QCOMPARE(f.view.GetSelection(), -1);
        const QImage image = f.list->viewport()->grab().toImage();
        QVERIFY(!Inked(image, image.rect(), f.list->palette().color(QPalette::Base)));
    }

    void refillWithoutWindowFails() {
        AccountsView view;
        Config config;
        try {
            view.Refill(config);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(Q(e.GetMessage()), QString("Error setting count in Accounts ListBox"));
        }
    }
};

TAVREL_MANAGER_TEST_MAIN(AccountsViewTest)
#include "AccountsViewTest.moc"
