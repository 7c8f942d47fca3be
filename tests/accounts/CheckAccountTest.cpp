// The check of one account against the real Dovecot of scripts/with-peers.sh.
#include "support/DovecotPeer.h"
#include "accounts/AccountSupport.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionThrowException.h"
#include "common/Event.h"
#include "common/Files.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "common/XMLReader.h"
#include "platform/fs/LockedFile.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/Message.h"
#include "service/accounts/PendingDeletions.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"
#include "support/ScriptedServer.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/TraceText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Records the subjects it ran on; may do more through a hook.
class RecordingAction : public IAction {
public:
    std::vector<std::wstring> subjects;
    std::function<void(Message&)> hook;

    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    std::shared_ptr<IObject> Create() const override { return std::make_shared<RecordingAction>(); }
    std::wstring GetName(bool) const override { return L"Record"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return L"Record"; }
    bool IsEditable() const override { return false; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) override {
        subjects.push_back(message->GetHeader(L"Subject"));
        if (hook) hook(*message);
    }
    std::shared_ptr<IAction> Clone() const override { return std::make_shared<RecordingAction>(); }
};

std::string CheckedMessageWithSubject(const std::string& subject) {
    return "From: Sender <sender@example.org>\r\nTo: printer@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\nBody of " +
           subject + "\r\n";
}

class CheckAccountTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    template <class Queue>
    std::shared_ptr<Queue> MakeQueue(const mailtest::Account& account, const std::wstring& name) {
        auto queue = std::make_shared<Queue>();
        queue->Name() = name;
        queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        queue->Actions().Add(recorder_);
        return queue;
    }

    // Log lines written since the last call, without their stamps.
    std::vector<std::string> NewLogLines() {
        auto lines = servicetest::LogTexts();
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(linesSeen_, lines.size()));
        linesSeen_ += lines.size();
        return lines;
    }

    std::vector<std::wstring> TakeSubjects() { return std::exchange(recorder_->subjects, {}); }

    tvtest::TempRoot root_;
    Config config_;
    std::shared_ptr<RecordingAction> recorder_ = std::make_shared<RecordingAction>();
    std::size_t linesSeen_ = 0;
};

TEST_F(CheckAccountTest, Pop3HandlesEachMessageOnceAndDeletesOnRequest) {
    auto account = mailtest::NewAccount();
    for (auto subject : {"one", "two", "three"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    auto queue = MakeQueue<Pop3Queue>(account, L"Orders");
    queue->Interval() = 3;

    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"one", L"two", L"three"));
    EXPECT_THAT(NewLogLines(), ElementsAre("Connecting to account Orders on server localhost", "Logging in to server",
                                           "Retrieving messages", "Processing message one from Sender <sender@example.org>",
                                           "Processing message two from Sender <sender@example.org>",
                                           "Processing message three from Sender <sender@example.org>", "Finished"));
    EXPECT_EQ(queue->Countdown(), 3);

    // Nothing is handled twice, whether found by the remembered position or by the database.
    queue->Process(false, config_);
    EXPECT_TRUE(TakeSubjects().empty());
    // A "QueueName" that the message brings along is replaced by the account's name.
    mailtest::Seed(account, "INBOX", "QueueName: forged\r\n" + CheckedMessageWithSubject("four"));
    std::wstring queueName;
    recorder_->hook = [&](Message& message) { queueName = message.GetHeader(L"QueueName"); };
    queue->Actions().Add(std::make_shared<DeleteMessage>());
    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"four"));
    EXPECT_EQ(queueName, L"Orders");
    EXPECT_THAT(NewLogLines(), testing::Contains("Deleting message"));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);
}

// A POP3 server deletes only at a confirmed QUIT. Here the first session's QUIT is lost (as at a
// crash or a dropped line): the messages stay, their records stay live, and the next check deletes
// them without handling them again, also after compactions.
TEST_F(CheckAccountTest, Pop3DeletionsWithoutAConfirmedQuitAreMadeAtTheNextCheck) {
    auto account = mailtest::NewAccount();
    for (auto subject : {"one", "two", "three"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    mailtest::ScriptedServer relay("pop3-proxy-quit-lost", "127.0.0.181");
    auto queue = MakeQueue<Pop3Queue>(account, L"Relay");
    queue->Details().server = L"127.0.0.181";
    queue->Details().secure = false;
    queue->Actions().Add(std::make_shared<DeleteMessage>());
    PrintedMessageDatabase database;

    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"one", L"two", L"three"));
    EXPECT_THAT(NewLogLines(), testing::Contains(HasSubstr("did not confirm the end of the session")));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);
    database.CompactDatabase();
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 3u * 516u);

    queue->Process(false, config_);
    EXPECT_TRUE(TakeSubjects().empty());
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
    const auto lines = NewLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Deleting message"), 3);
    EXPECT_FALSE(std::filesystem::exists(PathFromWide(GetDatabasePath() + L".pending")));
    database.CompactDatabase();
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 0u);

    // Nothing is left to redo, and a message that arrives now is handled once and deleted at once.
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("four"));
    queue->Process(false, config_);
    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"four"));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
    EXPECT_THAT(relay.Received(), HasSubstr("UIDL\n"));
}

// Passes every message; while evaluating one whose subject holds `text` it takes the database for
// itself, so that recording that message fails.
class HoldDatabaseRule : public IRule {
public:
    explicit HoldDatabaseRule(std::wstring text) : text_(std::move(text)) {}
    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    bool Evaluate(std::shared_ptr<Message> message) override {
        if (message->GetHeader(L"Subject").find(text_) != std::wstring::npos) {
            auto file = platform::fs::LockedFile::Open(PathFromWide(GetDatabasePath()),
                                                       platform::fs::LockedFile::Access::Read, 0660);
            if (file) held.emplace(std::move(*file));
        }
        return true;
    }
    std::optional<platform::fs::LockedFile> held;

private:
    std::wstring text_;
};

// The pending list holds a POP3 deletion from the moment its delete action has run until the
// session ends: the actions before the delete action see none, those after it see it. A deletion
// that is not sent does not stay in it.
TEST_F(CheckAccountTest, Pop3DeletionIsPendingFromItsDeleteActionUntilItIsSent) {
    auto account = mailtest::NewAccount();
    for (auto subject : {"one", "two keep"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    auto queue = MakeQueue<Pop3Queue>(account, L"Pending");
    // Nested, as a delete action may be.
    auto nested = std::make_shared<ActionList>();
    nested->Add(std::make_shared<DeleteMessage>());
    queue->Actions().Add(nested);
    auto after = std::make_shared<RecordingAction>();
    queue->Actions().Add(after);
    tvtest::SkipSubjectsContaining(*queue, L"keep");
    const auto pending = PathFromWide(GetDatabasePath() + L".pending");
    std::vector<std::size_t> pendingWhileRunning;
    const auto notePending = [&](Message&) {
        pendingWhileRunning.push_back(PendingDeletions().For(queue->GetAccountKey()).size());
    };
    recorder_->hook = notePending;
    after->hook = notePending;

    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"one"));
    EXPECT_THAT(pendingWhileRunning, ElementsAre(0u, 1u));
    EXPECT_THAT(NewLogLines(), testing::Contains("Deleting message"));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 1u);

    // Recording the message fails: the check ends there, before the actions, and the message is
    // neither deleted nor recorded, so the next check handles it.
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("three"));
    auto hold = std::make_shared<HoldDatabaseRule>(L"three");
    queue->GetRules().Add(hold);
    queue->Process(false, config_);
    ASSERT_TRUE(hold->held);
    EXPECT_TRUE(TakeSubjects().empty());
    EXPECT_THAT(NewLogLines(), testing::Not(testing::Contains("Finished")));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 2u);

    hold->held.reset();
    queue->GetRules().Clear();
    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"three"));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 1u);
    EXPECT_FALSE(std::filesystem::exists(pending));
}

TEST_F(CheckAccountTest, EmptyMailboxLogsItsFourLinesAndRestartsTheInterval) {
    auto account = mailtest::NewAccount();
    auto queue = MakeQueue<IMAPQueue>(account, L"Empty");
    queue->Interval() = 6;
    queue->Process(false, config_);
    EXPECT_THAT(NewLogLines(), ElementsAre("Connecting to account Empty on server localhost", "Logging in to server",
                                           "Retrieving messages", "Finished"));
    EXPECT_EQ(queue->Countdown(), 6);
}

TEST_F(CheckAccountTest, TraceStartsRightAfterTheConnectingLineOrFailsTheCheck) {
    auto account = mailtest::NewAccount();
    auto queue = MakeQueue<Pop3Queue>(account, L"Traced");
    queue->Process(true, config_);
    const auto traced = NewLogLines();
    ASSERT_GE(traced.size(), 3u);
    EXPECT_EQ(traced[1], "Tracing to file " + ToNarrow(GetTracePath()));
    EXPECT_EQ(traced[2], "Logging in to server");
    EXPECT_EQ(traced.back(), "Finished");

    // A trace file that cannot be opened ends the check there, with the error as the only line.
    std::filesystem::remove(PathFromWide(GetTracePath()));
    std::filesystem::create_directory(PathFromWide(GetTracePath()));
    queue->Process(true, config_);
    const auto failed = NewLogLines();
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_THAT(failed[2], HasSubstr("Error: "));
}

// Remembering the position and looking the message up share one identifier request, also at the
// message a later check starts from.
TEST_F(CheckAccountTest, EachExaminedMessageIsIdentifiedOnce) {
    const auto trace = PathFromWide(GetTracePath());
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        auto account = mailtest::NewAccount();
        for (auto subject : {"one", "two", "three"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
        std::shared_ptr<AccountQueue> queue;
        if (imap) {
            queue = MakeQueue<IMAPQueue>(account, L"Once");
        } else {
            queue = MakeQueue<Pop3Queue>(account, L"Once");
        }
        std::filesystem::remove(trace);
        queue->Process(true, config_);
        EXPECT_THAT(mailtest::UidRequests(mailtest::SentLines(trace)), ElementsAre(1, 2, 3));

        mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("four"));
        std::filesystem::remove(trace);
        queue->Process(true, config_);
        EXPECT_THAT(mailtest::UidRequests(mailtest::SentLines(trace)), ElementsAre(3, 4));
        EXPECT_THAT(TakeSubjects(), ElementsAre(L"one", L"two", L"three", L"four"));
    }
}

TEST_F(CheckAccountTest, SameHeadersUnderANewIdentifierAreSkipped) {
    auto account = mailtest::NewAccount();
    for (int copy = 0; copy < 2; ++copy) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("twice"));
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("once"));
    auto queue = MakeQueue<Pop3Queue>(account, L"Copies");
    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"twice", L"once"));
    // Only the first copy is recorded; the second is found by its message key.
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 2 * 516u);
}

TEST_F(CheckAccountTest, RulesSkipWithTheirLineAndTheMessageStaysRecorded) {
    auto account = mailtest::NewAccount();
    for (auto subject : {"print me", "skip me", "print me too"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    auto queue = MakeQueue<IMAPQueue>(account, L"Rules");
    tvtest::SkipSubjectsContaining(*queue, L"skip");

    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"print me", L"print me too"));
    EXPECT_THAT(NewLogLines(), testing::Contains("Message skipped, rules not matched 2 of 3"));

    // A new session of a fresh account object on the same login: the database knows all three.
    auto again = MakeQueue<IMAPQueue>(account, L"Rules again");
    again->Process(false, config_);
    EXPECT_TRUE(TakeSubjects().empty());
}

TEST_F(CheckAccountTest, ImapMoveLeavesTheMailboxAndMarksTheRecords) {
    auto account = mailtest::NewAccount();
    mailtest::CreateMailbox(account, "Archive");
    for (auto subject : {"a", "b"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    auto queue = MakeQueue<IMAPQueue>(account, L"Imap");
    MoveIMAPMessage::Settings target;
    target.mailbox = L"Archive";
    queue->Actions().Add(std::make_shared<MoveIMAPMessage>(target));
    queue->Process(false, config_);

    const auto lines = NewLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Moved message to: Archive"), 2);
    EXPECT_THAT(lines, testing::Not(testing::Contains("Deleting message")));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
    EXPECT_EQ(mailtest::CountOnServer(account, "Archive"), 2u);
    // Both records are marked deleted, so compaction drops them.
    PrintedMessageDatabase database;
    database.CompactDatabase();
    EXPECT_EQ(std::filesystem::file_size(PathFromWide(GetDatabasePath())), 0u);
}

// An action fails on message two for a reason outside it. What ran before it on that message is
// taken back where it can be: a deletion not yet sent is forgotten, while a move already made
// stands. The check ends there, the next tick checks again, and then handles what was left.
TEST_F(CheckAccountTest, AFailureOutsideTheMessageEndsItsActionsAndTheCheck) {
    struct Case {
        const char* what;
        bool imap;
        bool deleteFirst;  // the delete (or, on IMAP, a move) before the failing action, not after it
        std::vector<std::string> leftInInbox;
        std::string line;  // after "Message 2 of 3 "
    };
    const std::string kept = "stays on the server and is handled again at the next check: ";
    const Case cases[] = {
        {"POP3, delete after", false, false, {"two", "three"}, kept},
        {"POP3, delete before", false, true, {"two", "three"}, kept},
        {"IMAP, delete after", true, false, {"two", "three"}, kept},
        {"IMAP, move before", true, true, {"three"}, "was moved before an action failed; it is not handled again: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto account = mailtest::NewAccount();
        mailtest::CreateMailbox(account, "Archive");
        for (auto subject : {"one", "two", "three"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
        std::shared_ptr<AccountQueue> queue;
        if (c.imap) queue = std::make_shared<IMAPQueue>();
        else queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Outage";
        queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        queue->Interval() = 5;
        std::shared_ptr<IAction> removal = std::make_shared<DeleteMessage>();
        if (c.imap && c.deleteFirst) removal = std::make_shared<MoveIMAPMessage>(MoveIMAPMessage::Settings{L"Archive"});
        if (c.deleteFirst) queue->Actions().Add(removal);
        queue->Actions().Add(recorder_);
        if (!c.deleteFirst) queue->Actions().Add(removal);
        bool outage = true;
        recorder_->hook = [&](Message& message) {
            if (outage && message.GetHeader(L"Subject") == L"two") {
                throw Exception(L"print server gone", 7, L"probe").SetKind(platform::FailureKind::Environment);
            }
        };

        EXPECT_FALSE(queue->Process(false, config_));
        EXPECT_THAT(TakeSubjects(), ElementsAre(L"one", L"two"));
        const auto lines = NewLogLines();
        EXPECT_THAT(lines, testing::Contains("Message 2 of 3 " + c.line + "Error: print server gone (7 probe)"));
        EXPECT_THAT(lines, testing::Not(testing::Contains("Finished")));
        EXPECT_EQ(queue->Countdown(), 1);
        EXPECT_EQ(mailtest::SubjectsOnServer(account, "INBOX"), c.leftInInbox);
        EXPECT_FALSE(std::filesystem::exists(PathFromWide(GetDatabasePath() + L".pending")));

        outage = false;
        EXPECT_TRUE(queue->Process(false, config_));
        const bool moved = c.imap && c.deleteFirst;
        const std::vector<std::wstring> handled = moved ? std::vector<std::wstring>{L"three"}
                                                        : std::vector<std::wstring>{L"two", L"three"};
        EXPECT_EQ(TakeSubjects(), handled);
        EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 0u);
        EXPECT_EQ(queue->Countdown(), 5);
        NewLogLines();
    }
}

TEST_F(CheckAccountTest, MoveFailsOnPop3AndTheMessageStays) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("stays"));
    auto queue = MakeQueue<Pop3Queue>(account, L"Pop");
    queue->Actions().Add(std::make_shared<MoveIMAPMessage>());
    queue->Process(false, config_);
    EXPECT_THAT(NewLogLines(), testing::Contains(HasSubstr("Not supported on POP3")));
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 1u);
}

TEST_F(CheckAccountTest, PauseStopsBetweenMessagesAndTheNextCheckResumes) {
    auto account = mailtest::NewAccount();
    for (auto subject : {"m1", "m2", "m3", "m4", "m5"}) mailtest::Seed(account, "INBOX", CheckedMessageWithSubject(subject));
    auto queue = MakeQueue<Pop3Queue>(account, L"Pause");
    EventChangeServiceStatus statusChange;
    statusChange.Reset();
    recorder_->hook = [&](Message& message) {
        if (message.GetHeader(L"Subject") == L"m2") statusChange.Set();
    };

    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"m1", L"m2"));
    EXPECT_EQ(NewLogLines().back(), "Finished");

    statusChange.Reset();
    queue->Process(false, config_);
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"m3", L"m4", L"m5"));
}

// A message that fails the same way at every check (it cannot be parsed, or it is over the size
// cap) is logged once, recorded, and left on the server; the messages after it are handled, and
// nothing is fetched twice, also when a restart makes the next check begin at message 1 again.
TEST_F(CheckAccountTest, AMessageThatAlwaysFailsIsLoggedOnceAndDoesNotBlockTheAccount) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("before"));
    mailtest::Seed(account, "INBOX", "\r\n\r\nno header at all\r\n");
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("after"));
    mailtest::ScriptedServer sizes("pop3-sizes", "127.0.0.182");  // message 1 claims 4000000000 bytes
    auto damaged = MakeQueue<Pop3Queue>(account, L"Damaged");
    auto huge = MakeQueue<Pop3Queue>(account, L"Huge");
    huge->Details() = {L"127.0.0.182", L"user", L"secret", false};
    for (int check = 0; check < 3; ++check) {
        // As after a restart: the remembered positions are gone.
        LastSeenPositions::Instance().Set(LastSeenPositions::Pop3Key(L"localhost", ToWide(account.user)), {});
        LastSeenPositions::Instance().Set(LastSeenPositions::Pop3Key(L"127.0.0.182", L"user"), {});
        damaged->Process(false, config_);
        huge->Process(false, config_);
    }
    EXPECT_THAT(TakeSubjects(), ElementsAre(L"before", L"after", L"long", L"s"));
    const auto lines = NewLogLines();
    const auto count = [&lines](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Message 2 of 3 cannot be read and is left on the server: Error: "), 1);
    EXPECT_EQ(count("Message 1 of 3 is too large and is left on the server: Error: The message is too large: message 1 "
                    "has 4000000000 bytes"),
              1);
    EXPECT_EQ(count("Finished"), 6);
    EXPECT_EQ(mailtest::CountOnServer(account, "INBOX"), 3u);
    const std::string received = sizes.Received();
    EXPECT_EQ(received.find("RETR 1"), std::string::npos);
    for (const char* retr : {"RETR 2\n", "RETR 3\n"}) {
        const auto first = received.find(retr);
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(received.find(retr, first + 1), std::string::npos) << retr << " twice";
    }
}

TEST_F(CheckAccountTest, FailuresAreLoggedAndTheNextAccountIsChecked) {
    auto account = mailtest::NewAccount();
    mailtest::Seed(account, "INBOX", CheckedMessageWithSubject("after failures"));

    auto wrongPassword = MakeQueue<Pop3Queue>(account, L"Wrong password");
    wrongPassword->Details().password = L"not the password";
    wrongPassword->Interval() = 4;
    auto deadServer = MakeQueue<IMAPQueue>(account, L"Dead server");
    deadServer->Details().server = L"127.0.0.9";
    deadServer->Details().secure = false;
    auto good = MakeQueue<IMAPQueue>(account, L"Good");
    // A failing action is logged; the next action still runs.
    good->Actions().SetAt(0, std::make_shared<ThrowException>());
    good->Actions().Add(recorder_);

    config_.GetQueues().Add(wrongPassword);
    config_.GetQueues().Add(deadServer);
    config_.GetQueues().Add(good);
    config_.GetQueues().CheckNow(false, config_);

    EXPECT_THAT(TakeSubjects(), ElementsAre(L"after failures"));
    const auto lines = NewLogLines();
    auto at = std::find(lines.begin(), lines.end(), "Logging in to server");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(++at, lines.end());
    EXPECT_THAT(*at, HasSubstr("Error: "));
    EXPECT_THAT(*at, HasSubstr("(38 mail)"));
    ASSERT_NE(++at, lines.end());
    EXPECT_EQ(*at, "Connecting to account Dead server on server 127.0.0.9");
    EXPECT_THAT(lines, testing::Contains(HasSubstr("Structured exception: The thread attempts to divide an integer value")));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Finished"), 1);
    EXPECT_EQ(wrongPassword->Countdown(), 4);
}

}  // namespace
