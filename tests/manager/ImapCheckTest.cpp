// The IMAP account check: against the real Dovecot (mailboxes, the failure texts) and against a
// server that stops answering (Cancel ends the check at once).
#include "base/Strings.h"
#include "manager/IMAPThread.h"
#include "manager/ProgressDialog.h"
#include "manager/windows/Commands.h"
#include "support/DovecotPeer.h"
#include "support/ImapCheckWindow.h"
#include "support/ManagerTest.h"
#include "support/ScriptedServer.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

using namespace managertest;

namespace {

// The check's first strip must equal one of these texts exactly, as failuresShowTheirMessages
// compares shown[0] with them, so a change of wording in the window makes the matching row fail.
const std::wstring kHostMessage = L"Unable to connect to the server, check the server name.";
const std::wstring kSecureMessage = L"Unable to connect to the server, check the server supports secure IMAP.";
// Which of this and kSecureMessage is expected depends only on the secure flag, as both refused
// rows use kNoServer.
const std::wstring kClearMessage = L"Unable to connect to the server, check the server supports unsecured IMAP.";
const std::wstring kLoginMessage = L"Unable to authenticate user, check the account name and password.";

// Nothing listens on this address.
const wchar_t kNoServer[] = L"127.0.0.73";

// Sorts a copy taken by value, so the order in which the check fills the list is not tested:
// {L"Work", L"INBOX", L"Archive"} becomes {L"Archive", L"INBOX", L"Work"}, as expected in
// listsTheMailboxesOnceAtEveryCheck.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Joins the shown texts with " | " for the messages of failed QVERIFY2 checks; an empty list gives
// an empty string.
QString Joined(const std::vector<std::wstring>& texts) {
    QStringList list;
    for (const auto& text : texts) list << Q(text);
    return list.join(QStringLiteral(" | "));
}

}  // namespace

class ImapCheckTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheMailboxesOnceAtEveryCheck() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        mailtest::CreateMailbox(account, "Archive");
        mailtest::CreateMailbox(account, "Work");
        ImapCheckWindow check;
        // Seeded so that a check that appended rather than replaced would leave "Stale" and fail
        // the comparison with expected.
        check.mailboxes = {L"Stale"};
        const std::vector<std::wstring> expected = {L"Archive", L"INBOX", L"Work"};

        // Both rounds use one window; expecting exactly three names after the second round shows
        // that each check replaces the list rather than adding to it.
        for (bool secure : {true, false}) {
            check.Fill(L"localhost", ToWide(account.user), ToWide(account.password), secure);
            QString title, text;
            bool moving = false;
            // Runs while the progress dialog is modal; a bar whose minimum and maximum are both 0
            // is Qt's busy indicator, so moving records that no percentage is shown.
            WhenModal([&](QWidget* dialog) {
                title = dialog->windowTitle();
                text = Find<QLabel>(dialog, ProgressDialog::kText)->text();
                auto* bar = Find<QProgressBar>(dialog, ProgressDialog::kProgress);
                moving = bar->minimum() == 0 && bar->maximum() == 0;
            });
            QVERIFY2(check.Check(), qPrintable(Joined(check.Shown())));
            QCOMPARE(Sorted(check.mailboxes), expected);
            QVERIFY(check.Shown().empty());
            QCOMPARE(title, QStringLiteral("Account validation"));
            QCOMPARE(text, QStringLiteral("Checking account details"));
            QVERIFY(moving);
        }
    }

    void failuresShowTheirMessages_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("message");
        // Only the first row reaches a login; the .invalid domain never resolves, and the refused
        // rows differ only in the secure flag, which picks the text.
        QTest::newRow("wrong password") << "localhost" << true << true << Q(kLoginMessage);
        QTest::newRow("unknown host") << "no-such-host.invalid" << true << false << Q(kHostMessage);
        QTest::newRow("refused, secure") << Q(kNoServer) << true << false << Q(kSecureMessage);
        QTest::newRow("refused, unsecured") << Q(kNoServer) << false << false << Q(kClearMessage);
    }

    void failuresShowTheirMessages() {
        QFETCH(QString, server);
        QFETCH(bool, secure);
        QFETCH(bool, wrongPassword);
        QFETCH(QString, message);
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        ImapCheckWindow check;
        // Checked at the end: a failed check leaves the mailbox list as it was.
        check.mailboxes = {L"Kept"};
        check.Fill(server.toStdWString(), ToWide(account.user),
                   ToWide(account.password) + (wrongPassword ? L"x" : L""), secure);
        QVERIFY(!check.Check());
        const auto shown = check.Shown();
        QVERIFY2(!shown.empty(), "no message");
        QCOMPARE(Q(shown[0]), message);
        if (wrongPassword) {
            // The detail strip below the message: the session's text with the server's words.
            QCOMPARE(shown.size(), std::size_t{2});
            QVERIFY2(Q(shown[1]).contains(QStringLiteral("(262 mail)")), qPrintable(Q(shown[1])));
            QVERIFY2(Q(shown[1]).contains(QStringLiteral("Authentication failed")), qPrintable(Q(shown[1])));
        } else {
            // Connection failures carry no detail strip, only the message.
            QCOMPARE(shown.size(), std::size_t{1});
        }
        QCOMPARE(check.mailboxes, std::vector<std::wstring>{L"Kept"});
    }

    void passwordIsCheckedExactlyAsTyped() {
        DesktopScope desktop;
        // The spaces at both ends are part of the password: the exact text is accepted, and the
        // trimmed one at 189 is refused with the login message.
        auto account = mailtest::NewAccount(" spaced pw ");
        ImapCheckWindow check;
        check.Fill(L"localhost", ToWide(account.user), L" spaced pw ", true);
        QVERIFY2(check.Check(), qPrintable(Joined(check.Shown())));
        // A new account has only its INBOX.
        QCOMPARE(check.mailboxes, std::vector<std::wstring>{L"INBOX"});
        check.Fill(L"localhost", ToWide(account.user), L"spaced pw", true);
        QVERIFY(!check.Check());
        QCOMPARE(Q(check.Shown().at(0)), Q(kLoginMessage));
    }

    // Cancel during the start delay and during a request the server never answers: the dialog
    // ends at once, the check fails without a message and nothing more reaches the server.
    void cancelEndsTheCheckAtOnce_data() {
        QTest::addColumn<QString>("address");
        // An empty waitFor makes the dialog cancel at once; otherwise it first waits until the
        // server has received that text.
        QTest::addColumn<QString>("waitFor");  // empty: cancel during the delay
        QTest::newRow("during the delay") << "127.0.0.71" << QString();
        // The silent server never answers, so the check is still waiting on its LIST request when
        // Cancel is clicked.
        QTest::newRow("during an unanswered request") << "127.0.0.72" << " LIST ";
    }

    void cancelEndsTheCheckAtOnce() {
        QFETCH(QString, address);
        QFETCH(QString, waitFor);
        DesktopScope desktop;
        mailtest::ScriptedServer server("imap-silent", address.toStdString());
        ImapCheckWindow check;
        check.mailboxes = {L"Kept"};
        check.Fill(address.toStdWString(), L"user", L"secret", false);
        QElapsedTimer sinceCancel;
        QString text;
        WhenModal([&](QWidget* dialog) {
            if (!waitFor.isEmpty()) QVERIFY2(server.WaitForReceived(waitFor.toStdString()), server.Received().c_str());
            Find<QPushButton>(dialog, IDCANCEL)->click();
            // Started right after the click, so sinceCancel measures how long Check takes to
            // return; isValid at 223 also proves the dialog appeared.
            sinceCancel.start();
            text = Find<QLabel>(dialog, ProgressDialog::kText)->text();
        });
        QElapsedTimer whole;
        whole.start();
        QVERIFY(!check.Check());
        // A generous bound: the cancel itself takes milliseconds.
        QVERIFY2(sinceCancel.isValid() && sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
        // Only in the delay row: a whole check shorter than kStartDelay shows the cancel did not
        // wait the delay out.
        if (waitFor.isEmpty()) QVERIFY(whole.elapsed() < IMAPThread::kStartDelay.count());
        QCOMPARE(text, QStringLiteral("Canceling connection."));
        QVERIFY(check.Shown().empty());
        QCOMPARE(check.mailboxes, std::vector<std::wstring>{L"Kept"});
        const std::string received = server.Received();
        // In the delay row nothing with "connection" may have reached the server; in the request
        // row no LOGOUT may follow the cancel.
        if (waitFor.isEmpty()) {
            QVERIFY2(received.find("connection") == std::string::npos, received.c_str());
        } else {
            QVERIFY2(received.find("LOGOUT") == std::string::npos, received.c_str());
        }
    }
};

TAVREL_MANAGER_TEST_MAIN(ImapCheckTest)
#include "ImapCheckTest.moc"
