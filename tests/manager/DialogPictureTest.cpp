// Pictures of the manager's own dialogs as a real X server draws them (run under Xvfb): the object
// selector under both of its titles, a rules page with 6 rows, the options and the about box (also
// on the screen over a white window), written to the build's test-output folder.
#include "common/rules/Rules.h"
#include "manager/AboutDialog.h"
#include "manager/KindList.h"
#include "manager/ObjectSelector.h"
#include "manager/OptionsDialog.h"
#include "manager/windows/Commands.h"
#include "service/accounts/Config.h"
#include "support/ManagerTest.h"
#include "support/RulesPageDialog.h"
#include "support/XmlTestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

using namespace managertest;

namespace {

// The share of the picture's pixels that are pure white.
double WhiteShare(const QString& path) {
    const QImage image(path);
    qint64 white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white)) ++white;
    return image.isNull() ? 0.0 : static_cast<double>(white) / (static_cast<double>(image.width()) * image.height());
}

// The pixels of a rectangle's outermost line.
QList<QPoint> Perimeter(const QRect& ring) {
    QList<QPoint> points;
    for (int x = ring.left(); x <= ring.right(); ++x) points << QPoint(x, ring.top()) << QPoint(x, ring.bottom());
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) points << QPoint(ring.left(), y) << QPoint(ring.right(), y);
    return points;
}

// Takes the picture of whatever modal window `dialog` shows, then ends it with `end`.
template <class Prepare>
QString Picture(Dialog& dialog, const QString& name, Prepare prepare, QString* title = nullptr) {
    QString path;
    WhenModal([&](QWidget* window) {
        path = PictureOfModal(window, name, prepare, title);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    return path;
}

}  // namespace

class DialogPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RulesPageDialog::RegisterTemplate(); }

    void selectorUnderBothTitles() {
        DesktopScope desktop;
        QString actionsTitle, queueTitle;
        ObjectSelector actions(nullptr, KindList::kImapActions);
        const QString actionsPath = Picture(
            actions, QStringLiteral("selector-new-action"),
            [](QWidget* window) { Find<QListWidget>(window, ObjectSelector::kList)->setCurrentRow(2); }, &actionsTitle);
        ObjectSelector queues(nullptr, KindList::kAccounts);
        queues.SetTitle(L"Select Queue Type");
        const QString queuePath = Picture(queues, QStringLiteral("selector-queue-type"), [](QWidget*) {}, &queueTitle);
        QCOMPARE(actionsTitle, QStringLiteral("Select New Action"));
        QCOMPARE(queueTitle, QStringLiteral("Select Queue Type"));
        QVERIFY(QFileInfo(actionsPath).size() > 0);
        QVERIFY(QFileInfo(queuePath).size() > 0);
        // Eight rows of 48 pixels and the buttons.
        QVERIFY(QImage(actionsPath).height() > 8 * 48);
    }

    void rulesPageWithSixRows() {
        DesktopScope desktop;
        Rules rules;
        tvtest::ReadAt(rules, L"rules",
                       L"<rules><enabled>true</enabled>"
                       L"<ruleemailaddress><headerfield>From</headerfield><comparisontext>shop@example.com"
                       L"</comparisontext><ruletest>Contains</ruletest></ruleemailaddress>"
                       L"<ruleheader><headerfield>Subject</headerfield><comparisontext>Order</comparisontext>"
                       L"<ruletest>Begins with</ruletest></ruleheader>"
                       L"<ruleheader><headerfield>X-Priority</headerfield><comparisontext>1</comparisontext>"
                       L"<ruletest>Is equal to</ruletest></ruleheader>"
                       L"<rulebody><comparisontext>unsubscribe</comparisontext><ruletest>Does not contain</ruletest>"
                       L"</rulebody>"
                       L"<ruletrue></ruletrue>"
                       L"<ruleemailaddress><headerfield>To</headerfield><comparisontext>orders@example.com"
                       L"</comparisontext><ruletest>Ends with</ruletest></ruleemailaddress>"
                       L"</rules>");
        RulesPageDialog page(rules);
        int rows = 0;
        const QString path = Picture(page, QStringLiteral("rules-six-rows"), [&](QWidget*) {
            rows = static_cast<int>(page.Editor()->GetRowCount());
        });
        QCOMPARE(rows, 6);
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void optionsAndAbout() {
        DesktopScope desktop;
        Config config;
        config.smtpServer = L"smtp.example.org";
        config.smtpUserName = L"mailer";
        config.smtpPassword = L"secret";
        config.smtpAuthenticated = true;
        OptionsDialog options(nullptr, config);
        const QString optionsPath = Picture(options, QStringLiteral("options"), [](QWidget*) {});
        AboutDialog about(nullptr);
        const QString aboutPath = Picture(about, QStringLiteral("about"), [](QWidget*) {});
        QVERIFY(QFileInfo(optionsPath).size() > 0);
        QVERIFY(QFileInfo(aboutPath).size() > 0);
        // The about box is white apart from its picture and texts.
        QVERIFY2(WhiteShare(aboutPath) > 0.8, qPrintable(QString::number(WhiteShare(aboutPath))));
        QVERIFY(WhiteShare(optionsPath) < 0.5);
    }

    // The about box has no title bar and is white: over a white window (the account list) only its
    // frame tells where it ends. The screen around it is taken as the X server shows it: every pixel
    // of the box's outermost line stands out from the white just outside.
    void aboutFramedOverAWhiteWindow() {
        DesktopScope desktop;
        QWidget behind;
        QPalette white = behind.palette();
        white.setColor(QPalette::Window, Qt::white);
        behind.setPalette(white);
        behind.setAutoFillBackground(true);
        behind.setGeometry(QGuiApplication::primaryScreen()->geometry());
        behind.show();
        QVERIFY(QTest::qWaitForWindowExposed(&behind));
        AboutDialog about(&behind);
        constexpr int kMargin = 6;
        QRect box;
        QImage screen;
        WhenModal([&](QWidget* window) {
            QTest::qWait(200);
            box = window->frameGeometry();
            const QRect area = box.adjusted(-kMargin, -kMargin, kMargin, kMargin);
            screen = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
            about.EndDialog(IDCANCEL);
        });
        about.DoModal();
        QVERIFY(QFileInfo(SaveImage(screen, QStringLiteral("about-over-white"))).size() > 0);
        QCOMPARE(screen.size(), box.size() + QSize(2 * kMargin, 2 * kMargin));

        // The outermost line of the box, and the line just outside it.
        const QRect edge(kMargin, kMargin, box.width(), box.height());
        const QRect outside = edge.adjusted(-1, -1, 1, 1);
        QStringList faults;
        const auto check = [&](const QRect& ring, bool framed) {
            for (const QPoint& point : Perimeter(ring)) {
                const QColor colour = screen.pixelColor(point);
                if ((qGray(colour.rgb()) < 230) != framed)
                    faults << QStringLiteral("%1,%2 %3").arg(point.x()).arg(point.y()).arg(colour.name());
            }
        };
        check(outside, false);
        check(edge, true);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 pixels, e.g. ").arg(faults.size()) + faults.mid(0, 5).join(QStringLiteral("; "))));
    }
};

TAVREL_MANAGER_TEST_MAIN(DialogPictureTest)
#include "DialogPictureTest.moc"
