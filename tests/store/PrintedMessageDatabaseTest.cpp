/*
 * Tests the printed-message database, a file of fixed 516-byte records. GoldenRecord builds the
 * expected bytes of each record independently, and the tests compare the file against them byte by
 * byte. A fixture gives each test a fresh database in a temporary directory. Child and RunTool
 * start the database_tool program with commands such as add, compact and hold, to check locking,
 * visibility of another process's changes, and compactions killed midway. Raw file helpers plant
 * damaged, legacy or leftover states before the code under test reads them.
 */
#include "base/Exception.h"
#include "common/MD5.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <csignal>
#include <iterator>
#include <optional>
#include <utility>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the tool inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::wstring kKeyA = L"0123456789abcdef0123456789abcdef";
const std::wstring kKeyB = L"fedcba9876543210fedcba9876543210";
const std::wstring kAccount1 = L"11111111111111111111111111111111";
const std::wstring kAccount2 = L"22222222222222222222222222222222";

// In one read and one write: the compaction test moves megabytes through these at every step.
std::string DatabaseFileBytes(const fs::path& path) {
    // A missing or unreadable file reads as an empty string, so a comparison fails instead of
    // throwing.
    auto bytes = platform::fs::ReadWholeFile(path);
    return bytes ? std::move(*bytes) : std::string();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    EXPECT_TRUE(platform::fs::OverwriteFile(path, bytes, 0600));
}

// Whether the file holds exactly these bytes, read through one small buffer: a fresh buffer of a
// large file's size costs more in page faults than the comparison.
bool FileHolds(const fs::path& path, std::string_view expected) {
    const auto fd = platform::fs::OpenForReading(path);
    if (!fd) return false;
    // A fixed 64 KiB stack buffer, reused for every read whatever the file's size.
    char buffer[64 * 1024];
    std::size_t done = 0;
    for (;;) {
        const auto got = platform::fs::ReadSome(fd->Get(), buffer, sizeof(buffer));
        if (!got) return false;
        // End of file: a match only if every expected byte was seen, so a shorter file fails.
        if (*got == 0) return done == expected.size();
        // The length check comes before compare, so compare never reaches past expected. A longer
        // file fails on the chunk that runs past its end.
        if (done + *got > expected.size() || expected.compare(done, *got, buffer, *got) != 0) return false;
        done += *got;
    }
}

// A 516-byte record written out by hand from the layout, independent of the code under test.
std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string GoldenRecord(const std::u16string& uid, const std::u16string& key, const std::u16string& account,
                         bool deleted = false) {
    // Layout: uid in bytes 0-127 (64 units), key in 128-255, the deleted flag at 256, bytes
    // 257-259 zero, and account in 260-515 (128 units). Each replace swaps an equal number of
    // bytes, so the length stays 516. Every caller here keeps its texts within their fields.
    std::string record(516, '\0');
    record.replace(0, uid.size() * 2, Utf16(uid));
    record.replace(128, key.size() * 2, Utf16(key));
    record[256] = deleted ? 1 : 0;
    record.replace(260, account.size() * 2, Utf16(account));
    return record;
}

// Only Exception is caught, and other exception types propagate. "(no exception)" makes an
// expected error text fail visibly when nothing was thrown.
std::string ExceptionText(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Exception& e) {
        return ToNarrow(e.GetMessage());
    }
    return "(no exception)";
}

// A helper process with a pipe to its standard input and one from its standard output.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int in[2], out[2];
        // O_CLOEXEC keeps these descriptors out of the spawned program, except the two that dup2
        // places on 0 and 1, since dup2 clears the flag on its target.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        // argv points into program and args, which both stay alive until posix_spawn returns.
        const std::string program = tvtest::TestProgram("database_tool").string();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // posix_spawn returns an error number directly; any nonzero result means no child was
        // started.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("spawn");
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The parent's copies of the child's ends were closed just above. Otherwise closing stdin_
        // would never give the child end of file, and reads on stdout_ would never see it after
        // the child exits.
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // Input is closed first, so a child waiting on standard input can finish; only then is it
    // reaped. Wait sets pid_ to -1, so a child already waited on is not waited on again.
    ~Child() {
        CloseInput();
        if (stdout_ >= 0) ::close(stdout_);
        if (pid_ > 0) Wait();
    }
    // Reads one byte at a time so nothing after the newline is consumed. At end of file it returns
    // what was read so far, without a newline.
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(stdout_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    void CloseInput() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    // SIGKILL cannot be caught, so the tool stops wherever it is, as the compaction test needs.
    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A child ended by a signal, as after Kill, gives -1 instead of an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

// Input is closed at once, so a command that reads standard input sees end of file rather than
// waiting.
int RunTool(const std::vector<std::string>& args) {
    Child child(args);
    child.CloseInput();
    return child.Wait();
}

// The members are initialised in declaration order: path_ needs dir_, and db_ needs path_.
class Database : public testing::Test {
protected:
    tvtest::TempDir dir_;
    fs::path path_ = dir_.Path() / "printed.tvdb";
    PrintedMessageDatabase db_{path_};
};

TEST_F(Database, RecordBytesFollowTheLayout) {
    db_.Add(L"uid-\u00e9\U0001F600", kKeyA, kAccount1);
    db_.Add(L"legacy", L"legacy", L"");
    const std::string expected = GoldenRecord(u"uid-\u00e9\U0001F600", u"0123456789abcdef0123456789abcdef",
                                              u"11111111111111111111111111111111") +
                                 GoldenRecord(u"legacy", u"legacy", u"");
    EXPECT_EQ(DatabaseFileBytes(path_), expected);

    // A record with an empty account matches any account, so account 2 marks this second record,
    // whose flag is at 516 + 256.
    db_.MarkDeleted(L"legacy", kAccount2);
    std::string marked = expected;
    marked[516 + 256] = 1;
    EXPECT_EQ(DatabaseFileBytes(path_), marked);
}

TEST_F(Database, MissingDatabase) {
    EXPECT_FALSE(db_.Find(L"u", kKeyA, kAccount1));
    // A lookup on a missing database creates it as an empty file.
    ASSERT_TRUE(fs::exists(path_));
    EXPECT_EQ(fs::file_size(path_), 0u);
    EXPECT_EQ(ExceptionText([&] { db_.MarkDeleted(L"u", kAccount1); }),
              "Error: Unable to find record for deletion (131 db)");
}

TEST_F(Database, FindMatchesUidOrKeyWithinTheAccountOrLegacyRecords) {
    db_.Add(L"m1", kKeyA, kAccount1);
    db_.Add(L"m1", kKeyA, kAccount1);  // already known: nothing appended
    EXPECT_EQ(fs::file_size(path_), 516u);
    db_.Add(L"old", L"old", L"");

    struct Case {
        std::wstring uid, key, account;
        bool found;
    };
    const std::vector<Case> cases = {
        {L"m1", L"x", kAccount1, true},      // by uid
        {L"x", kKeyA, kAccount1, true},      // by message key
        {L"m1", kKeyA, kAccount2, false},    // another account's record
        {L"M1", L"x", kAccount1, false},     // case matters
        {L"old", L"x", kAccount2, true},     // a legacy record matches every account
        {L"x", L"old", kAccount1, true},
        {L"old", L"x", L"", true},
        {L"m1", L"x", L"", false},           // an empty account key matches only legacy records
        {L"", L"", kAccount1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db_.Find(c.uid, c.key, c.account), c.found)
            << ToNarrow(c.uid) << " " << ToNarrow(c.key) << " " << ToNarrow(c.account);
    }
    db_.Add(L"m1", kKeyA, kAccount2);  // same message in another account is a record of its own
    // 2 records for m1 in two accounts plus 1 legacy record make 3.
    EXPECT_EQ(fs::file_size(path_), 3 * 516u);
}

TEST_F(Database, MarkDeletedAndCompaction) {
    db_.Add(L"a", L"ka", kAccount1);
    db_.Add(L"b", L"kb", kAccount1);
    db_.Add(L"c", L"kc", kAccount2);
    db_.Add(L"b", L"kb2", kAccount2);
    const std::string before = DatabaseFileBytes(path_);

    EXPECT_EQ(ExceptionText([&] { db_.MarkDeleted(L"c", kAccount1); }),
              "Error: Unable to find record for deletion (131 db)");
    // Both "b" records exist; the account picks the fourth one, at index 3.
    db_.MarkDeleted(L"b", kAccount2);  // the record of account 2, not the earlier one of account 1
    EXPECT_EQ(DatabaseFileBytes(path_)[3 * 516 + 256], 1);
    EXPECT_EQ(DatabaseFileBytes(path_)[1 * 516 + 256], 0);
    db_.MarkDeleted(L"a", kAccount1);
    EXPECT_TRUE(db_.Find(L"a", L"-", kAccount1));  // still handled until compacted

    db_.CompactDatabase();
    // Records 0 ("a") and 3 ("b" of account 2) are dropped. The middle two stay in order, so the
    // file is bytes 516 to 1547 of before.
    EXPECT_EQ(DatabaseFileBytes(path_), before.substr(516, 2 * 516));
    EXPECT_FALSE(db_.Find(L"a", L"-", kAccount1));
    EXPECT_TRUE(db_.Find(L"b", L"-", kAccount1));
    // The compaction's temporary file is gone once it finishes.
    EXPECT_FALSE(fs::exists(dir_.Path() / "printed.tvdb.tmp"));

    // Records added after the compaction land after the kept ones and are found.
    db_.Add(L"d", L"kd", kAccount1);
    EXPECT_TRUE(db_.Find(L"d", L"-", kAccount1));
    EXPECT_EQ(DatabaseFileBytes(path_).substr(2 * 516), GoldenRecord(u"d", u"kd", u"11111111111111111111111111111111"));
}

TEST_F(Database, LongIdentifiersAreStoredAsDigestsNotTruncated) {
    const std::wstring common(63, L'x');
    const std::wstring longA = common + L"A", longB = common + L"B";
    const std::wstring fits(63, L'y');
    // 62 characters plus a surrogate pair make 64 UTF-16 units but only 63 wide characters: the
    // limit counts UTF-16 units.
    const std::wstring wideLong = std::wstring(62, L'z') + L"\U0001F600";  // 64 UTF-16 units

    // Both ids are 64 units long and differ only in the last one. Truncating to the 64-unit field
    // would not lose that unit, yet the test expects them stored as "#" plus the MD5 hex of
    // ToNarrow(id).
    db_.Add(longA, kKeyA, kAccount1);
    db_.Add(longB, kKeyB, kAccount1);
    db_.Add(fits, L"k", kAccount1);
    db_.Add(wideLong, L"k2", kAccount1);
    ASSERT_EQ(fs::file_size(path_), 4 * 516u);

    const std::string bytes = DatabaseFileBytes(path_);
    const auto digest = [](const std::wstring& id) {
        const std::wstring hex = MD5HexDigest(ToNarrow(id));
        return u"#" + std::u16string(hex.begin(), hex.end());
    };
    EXPECT_EQ(bytes.substr(0, 516), GoldenRecord(digest(longA), u"0123456789abcdef0123456789abcdef",
                                                 u"11111111111111111111111111111111"));
    // Only the uid field (the first 128 bytes) is compared: 63 units fit and are stored as they
    // are.
    EXPECT_EQ(bytes.substr(2 * 516, 128), GoldenRecord(std::u16string(63, u'y'), u"", u"").substr(0, 128));
    EXPECT_EQ(bytes.substr(3 * 516, 128), GoldenRecord(digest(wideLong), u"", u"").substr(0, 128));

    EXPECT_TRUE(db_.Find(longB, L"-", kAccount1));
    // Same 63-unit prefix as longA and longB but a different digest, so no match.
    EXPECT_FALSE(db_.Find(common + L"C", L"-", kAccount1));
    db_.MarkDeleted(longB, kAccount1);
    EXPECT_EQ(DatabaseFileBytes(path_)[516 + 256], 1);
    EXPECT_EQ(DatabaseFileBytes(path_)[256], 0);
}

TEST_F(Database, LegacyListIsImportedOnceWithEmptyAccounts) {
    // The same three entries in two encodings: CRLF, a blank line and single-byte \xe9 characters
    // in one; UTF-8 with no final newline in the other. Both must give identical records.
    for (const std::string& list : {std::string("one\r\ntwo\n\nthr\xe9\xe9\n"), std::string("one\ntwo\nthr\xc3\xa9\xc3\xa9")}) {
        // Each pass starts with no database, so the import alone produces the expected bytes.
        fs::remove(path_);
        const fs::path listPath = dir_.Path() / "printed.lst";
        WriteBytes(listPath, list);
        db_.ImportLegacyPrintedList(listPath);
        EXPECT_FALSE(fs::exists(listPath));
        EXPECT_EQ(DatabaseFileBytes(path_), GoldenRecord(u"one", u"one", u"") + GoldenRecord(u"two", u"two", u"") +
                                        GoldenRecord(u"thr\u00e9\u00e9", u"thr\u00e9\u00e9", u""));
        EXPECT_TRUE(db_.Find(L"two", L"-", kAccount2));
    }
    // No list: nothing happens.
    db_.ImportLegacyPrintedList(dir_.Path() / "printed.lst");
    // A missing list adds nothing, so the three records of the last pass remain.
    EXPECT_EQ(fs::file_size(path_), 3 * 516u);
}

TEST(DatabaseLocation, DefaultsToTheDataFolder) {
    tvtest::TempRoot root;
    PrintedMessageDatabase db;
    db.Add(L"u", kKeyA, kAccount1);
    // With no path given, the database lives in the data folder under the test's root.
    EXPECT_EQ(fs::file_size(root.Path() / "var/lib/Tavrel/printed.tvdb"), 516u);
    db.DeleteFile();
    EXPECT_FALSE(fs::exists(root.Path() / "var/lib/Tavrel/printed.tvdb"));
    EXPECT_FALSE(db.Find(L"u", kKeyA, kAccount1));
    db.DeleteFile();  // nothing to delete is no error

    // The legacy list lies beside the running program.
    const fs::path list = GetLegacyListPath();
    // The test binary's directory stands in for the running program's.
    EXPECT_EQ(list, tvtest::BinaryPath("tests") / "printed.lst");
    WriteBytes(list, "legacy-1\nlegacy-2\n");
    db.ImportLegacyPrintedList();
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(db.Find(L"legacy-2", L"-", kAccount2));
    EXPECT_EQ(fs::file_size(root.Path() / "var/lib/Tavrel/printed.tvdb"), 2 * 516u);
}

TEST_F(Database, TornLastRecordIsIgnoredAndCutBeforeTheNextAppend) {
    db_.Add(L"a", L"ka", kAccount1);
    db_.Add(L"b", L"kb", kAccount1);
    const std::string whole = DatabaseFileBytes(path_);
    // A crash during the third append left only part of its record.
    WriteBytes(path_, whole + GoldenRecord(u"torn", u"kt", u"11111111111111111111111111111111").substr(0, 300));

    EXPECT_TRUE(db_.Find(L"b", L"-", kAccount1));
    EXPECT_FALSE(db_.Find(L"torn", L"-", kAccount1));
    EXPECT_EQ(ExceptionText([&] { db_.MarkDeleted(L"torn", kAccount1); }),
              "Error: Unable to find record for deletion (131 db)");
    db_.Add(L"c", L"kc", kAccount1);
    // The append first cuts the 300 torn bytes, so the new record starts at 2 * 516.
    EXPECT_EQ(DatabaseFileBytes(path_), whole + GoldenRecord(u"c", u"kc", u"11111111111111111111111111111111"));
    db_.MarkDeleted(L"c", kAccount1);
    EXPECT_EQ(DatabaseFileBytes(path_)[2 * 516 + 256], 1);
}

// A record taken back leaves no gap and needs no byte more (the disk may be full): the last record
// takes its place. Only the record with all three texts is taken.
TEST_F(Database, ForgetTakesBackTheRecordThatAddMade) {
    const std::string a = GoldenRecord(u"a", u"ka", u"11111111111111111111111111111111");
    const std::string b = GoldenRecord(u"b", u"kb", u"11111111111111111111111111111111");
    const std::string c = GoldenRecord(u"c", u"kc", u"11111111111111111111111111111111");
    const struct {
        const char* what;
        std::wstring uid, key, account;
        std::string left;
    } cases[] = {
        {"the last", L"c", L"kc", kAccount1, a + b},
        {"the first", L"a", L"ka", kAccount1, c + b},
        {"another key", L"a", L"kx", kAccount1, a + b + c},
        {"another account", L"a", L"ka", kAccount2, a + b + c},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from an empty file holding a, b and c of account 1.
        WriteBytes(path_, "");
        for (const auto& [uid, key] : {std::pair{L"a", L"ka"}, {L"b", L"kb"}, {L"c", L"kc"}}) db_.Add(uid, key, kAccount1);
        db_.Forget(test.uid, test.key, test.account);
        EXPECT_EQ(DatabaseFileBytes(path_), test.left);
        // A shorter file means the record was taken; only then must its uid stop being found.
        const bool taken = test.left.size() < 3 * 516;
        EXPECT_EQ(db_.Find(test.uid, L"-", kAccount1), !taken);
        for (const wchar_t* other : {L"a", L"b", L"c"}) {
            if (other != test.uid) {
                EXPECT_TRUE(db_.Find(other, L"-", kAccount1)) << ToNarrow(other);
            }
        }
    }
}

// A file that has lost records says so once, with what was found and how many records were read;
// a new file says nothing.
TEST_F(Database, LostRecordsAreToldOnce) {
    const std::string a = GoldenRecord(u"a", u"ka", u"11111111111111111111111111111111");
    const std::string b = GoldenRecord(u"b", u"kb", u"11111111111111111111111111111111");
    const std::string tail = ". 2 records were read; a message whose record was lost is handled again";
    const struct {
        const char* what;
        std::string before;  // read by this process first, when not empty
        std::optional<std::string> now;  // the file, or none
        std::string told;  // after the name; empty for nothing
    } cases[] = {
        {"new", "", std::nullopt, ""},
        {"whole", "", a + b, ""},
        {"empty", "", "", " is empty: 0 records were read, and every message is handled as new"},
        {"overwritten", "", a + std::string(516, 'x') + b, " has lost records: 1 of its 3 records is overwritten" + tail},
        {"cut short", "", a + b + b.substr(0, 100), " has lost records: its last record is cut short after 100 bytes" + tail},
        {"cut at a record", a + b + a + b, a + b,
         " has lost records: it holds 2 records fewer than when it was last read, without a compaction" + tail},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path path = dir_.Path() / test.what;
        PrintedMessageDatabase database(path);
        // This object reads the earlier file first, so it has a record count to compare the later
        // file with.
        if (!test.before.empty()) {
            WriteBytes(path, test.before);
            EXPECT_TRUE(database.Find(L"a", L"-", kAccount1));
            EXPECT_TRUE(database.TakeDamageReport() == std::nullopt);
        }
        // The file is replaced after that read, and the report describes it as it is now.
        if (test.now) WriteBytes(path, *test.now);
        const auto told = database.TakeDamageReport();
        if (test.told.empty()) {
            EXPECT_TRUE(told == std::nullopt) << ToNarrow(*told);
        } else {
            EXPECT_EQ(told, L"The database of handled messages " + ToWide(path.string()) + ToWide(test.told));
        }
        // Taking a report clears it, so it is given only once.
        EXPECT_TRUE(database.TakeDamageReport() == std::nullopt);
    }
}

TEST_F(Database, LeftoverTemporaryFileFromAnInterruptedCompaction) {
    db_.Add(L"a", L"ka", kAccount1);
    db_.Add(L"b", L"kb", kAccount1);
    db_.MarkDeleted(L"a", kAccount1);
    const fs::path temp = dir_.Path() / "printed.tvdb.tmp";
    // 700 bytes is not a whole number of records, as a compaction cut short could leave behind.
    WriteBytes(temp, std::string(700, 'J'));

    EXPECT_TRUE(db_.Find(L"a", L"-", kAccount1));
    db_.CompactDatabase();
    EXPECT_EQ(DatabaseFileBytes(path_), GoldenRecord(u"b", u"kb", u"11111111111111111111111111111111"));
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(Database, CompactionKilledAtAnyMomentLeavesAWholeDatabase) {
    // Large enough that the copy takes a while; every third record is deleted.
    std::string original;
    std::string compacted;
    // 30000 records of 516 bytes make 15,480,000 bytes. Every third one is deleted, leaving 20000
    // records of 10,320,000 bytes after compaction.
    for (int i = 0; i < 30000; ++i) {
        const std::string number = std::to_string(i);
        const auto id = u"message-" + std::u16string(number.begin(), number.end());
        const std::string record = GoldenRecord(id, u"k", u"11111111111111111111111111111111", i % 3 == 0);
        original += record;
        if (i % 3 != 0) compacted += record;
    }
    bool sawOriginal = false, sawCompacted = false;
    // Killed before it starts, at points during the copy, and (-1) left to finish.
    for (int delayMs : {0, 10, 25, 40, 50, 60, 70, 80, 100, 130, 160, 200, -1}) {
        WriteBytes(path_, original);
        Child child({"compact", path_.string()});
        child.CloseInput();
        if (delayMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            child.Kill();
        }
        child.Wait();
        // The file must be exactly one of the two, never a mix or a partial copy.
        const bool isOriginal = FileHolds(path_, original), isCompacted = FileHolds(path_, compacted);
        EXPECT_TRUE(isOriginal || isCompacted) << "damaged database after " << delayMs << " ms: " << fs::file_size(path_);
        sawOriginal |= isOriginal;
        sawCompacted |= isCompacted;
        // Whatever was left, the database works and the next compaction finishes the job.
        EXPECT_TRUE(db_.Find(L"message-1", L"-", kAccount1));
        db_.CompactDatabase();
        EXPECT_TRUE(FileHolds(path_, compacted)) << fs::file_size(path_) << " bytes after " << delayMs << " ms";
    }
    // Both outcomes must have occurred, or the delays never caught the tool mid-copy or never let
    // it finish.
    EXPECT_TRUE(sawOriginal);
    EXPECT_TRUE(sawCompacted);
}

TEST_F(Database, AnotherProcessHoldingTheFileMakesEveryOperationFailAtOnce) {
    db_.Add(L"a", L"ka", kAccount1);
    {
        Child holder({"hold", path_.string()});
        // The holder prints "held" once it has the file, so the operations below run only while it
        // is held.
        ASSERT_EQ(holder.ReadLine(), "held");
        const std::string busy = "Device or resource busy 16 (13 db)";
        // Each operation must fail at once rather than wait for the holder, so all of them
        // together stay under a second.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(ExceptionText([&] { db_.Find(L"a", L"ka", kAccount1); }), busy);
        EXPECT_EQ(ExceptionText([&] { db_.Add(L"b", L"kb", kAccount1); }), busy);
        EXPECT_EQ(ExceptionText([&] { db_.MarkDeleted(L"a", kAccount1); }), busy);
        EXPECT_EQ(ExceptionText([&] { db_.CompactDatabase(); }), busy);
        db_.DeleteFile();  // not reported, and the held file stays
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_TRUE(fs::exists(path_));
        // Closing its input lets the holder release the file and exit with 0.
        holder.CloseInput();
        EXPECT_EQ(holder.Wait(), 0);
    }
    EXPECT_TRUE(db_.Find(L"a", L"ka", kAccount1));
    EXPECT_EQ(fs::file_size(path_), 516u);
}

TEST_F(Database, ChangesByAnotherProcessAreSeen) {
    db_.Add(L"a", L"ka", kAccount1);
    EXPECT_FALSE(db_.Find(L"b", L"-", kAccount1));
    ASSERT_EQ(RunTool({"add", path_.string(), "b", "kb", ToNarrow(kAccount1)}), 0);
    EXPECT_TRUE(db_.Find(L"b", L"-", kAccount1));

    db_.MarkDeleted(L"a", kAccount1);
    ASSERT_EQ(RunTool({"compact", path_.string()}), 0);
    EXPECT_FALSE(db_.Find(L"a", L"ka", kAccount1));
    // The other process's compaction moved "b" to index 0; this must be seen so the right flag is
    // set.
    db_.MarkDeleted(L"b", kAccount1);
    EXPECT_EQ(DatabaseFileBytes(path_), GoldenRecord(u"b", u"kb", u"11111111111111111111111111111111", true));

    // Deleted and re-created by another process: the old records are gone.
    fs::remove(path_);
    ASSERT_EQ(RunTool({"add", path_.string(), "c", "kc", ToNarrow(kAccount1)}), 0);
    EXPECT_FALSE(db_.Find(L"b", L"kb", kAccount1));
    EXPECT_TRUE(db_.Find(L"c", L"kc", kAccount1));
}

// A check holds the file from its first look-up on: one open and lock for many operations, and
// nobody else's change in between. After the release others get in, and their records are seen.
TEST_F(Database, AHeldFileKeepsOtherProcessesOutUntilReleased) {
    db_.Hold();
    // Hold alone takes nothing, so the tool can still add "a" before the first lookup.
    ASSERT_EQ(RunTool({"add", path_.string(), "a", "ka", ToNarrow(kAccount1)}), 0) << "held from the first operation only";
    EXPECT_TRUE(db_.Find(L"a", L"-", kAccount1));
    // After the lookup the hold is in force, and the tool's add fails.
    EXPECT_NE(RunTool({"add", path_.string(), "b", "kb", ToNarrow(kAccount1)}), 0);
    db_.Add(L"c", L"kc", kAccount1);
    db_.MarkDeleted(L"c", kAccount1);
    // Deleted records stay found until a compaction.
    EXPECT_TRUE(db_.Find(L"c", L"-", kAccount1));
    EXPECT_FALSE(db_.Find(L"b", L"kb", kAccount1));

    db_.Release();
    ASSERT_EQ(RunTool({"add", path_.string(), "b", "kb", ToNarrow(kAccount1)}), 0);
    EXPECT_TRUE(db_.Find(L"b", L"-", kAccount1));
    // a, c and b make three records.
    EXPECT_EQ(fs::file_size(path_), 3 * 516u);
    // Compaction and deletion let go of a hold of their own object first.
    db_.Hold();
    EXPECT_TRUE(db_.Find(L"a", L"-", kAccount1));
    // With its own hold in force, compaction still runs and drops the deleted "c", leaving 2
    // records.
    db_.CompactDatabase();
    EXPECT_EQ(fs::file_size(path_), 2 * 516u);
    db_.Hold();
    EXPECT_TRUE(db_.Find(L"a", L"-", kAccount1));
    // Likewise deletion goes ahead despite this object's own hold.
    db_.DeleteFile();
    EXPECT_FALSE(fs::exists(path_));
}

}  // namespace
