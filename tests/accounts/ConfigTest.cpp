/*
 * Tests for loading and saving the accounts configuration file through Config::Load and
 * SaveConfig. Each test writes raw bytes into the file through the fixture, then loads it and
 * checks the SMTP fields and the POP3 and IMAP queues. Some tests also save and compare the bytes
 * written back. The cases cover defaults, flag parsing, partial reloads, protected passwords, and
 * unknown elements kept in place. They also cover decoding of UTF-8 and Latin-1 input, conversion
 * of legacy queue elements, and damaged files that must fail without disturbing the configuration
 * already loaded.
 */
#include "common/actions/ActionDeleteMessage.h"
#include "common/Event.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "common/XMLFile.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/accounts/MailQueue.h"
#include "service/accounts/Pop3Queue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Gives every test its own temporary root, so tests never see each other's configuration file.
class ConfigTest : public ::testing::Test {
protected:
    // std::ofstream does not create missing directories, so the directory tree under the temporary
    // root is made before any test writes the file.
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    void WriteConfigFile(const std::string& text) {
        // Binary mode writes the bytes exactly, including zero bytes and non-ASCII bytes, with no
        // newline translation. The temporary stream is destroyed at the end of the statement,
        // which flushes and closes the file before the next Load.
        std::ofstream(PathFromWide(GetConfigPath()), std::ios::binary) << text;
    }
    std::string ReadConfigFile() {
        std::ifstream in(PathFromWide(GetConfigPath()), std::ios::binary);
        // Reads the whole file back as raw bytes so tests can compare byte for byte; a file that
        // cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Protected passwords differ at every save; blank them for comparisons.
    static std::string WithoutSealedPasswords(const std::string& text) {
        // Each tag's content, up to the next '<', becomes a single "*". For example,
        // "<smtppassword>xyz</smtppassword>" becomes "<smtppassword>*</smtppassword>". Empty
        // content is also replaced, so an empty and a filled password compare equal.
        std::string out = text;
        for (const std::string tag : {"<securepassword>", "<smtppassword>"}) {
            for (auto at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) {
                const auto start = at + tag.size();
                out.replace(start, out.find('<', start) - start, "*");
            }
        }
        return out;
    }

    // Each test gets a fresh root, so no file is left over from an earlier test.
    tvtest::TempRoot root_;
};

// A root element with no children must still load, leaving the queue list empty and the SMTP
// fields at their constructor defaults.
TEST_F(ConfigTest, EmptyRootGivesDefaults) {
    WriteConfigFile("<config></config>");
    Config config;
    config.Load();
    EXPECT_EQ(config.GetQueues().GetCount(), 0);
    EXPECT_EQ(config.smtpServer, L"localhost");
    EXPECT_FALSE(config.smtpAuthenticated);
}

// No file is written here, so Load must leave a value assigned beforehand untouched.
TEST_F(ConfigTest, MissingFileChangesNothing) {
    Config config;
    config.smtpServer = L"mail.example.org";
    config.Load();
    EXPECT_EQ(config.smtpServer, L"mail.example.org");
}

// Only the exact lowercase text "true" sets a flag; "True" and "1" both read as false, for the
// SMTP option and for each queue's secure field.
TEST_F(ConfigTest, FlagsAreTrueOnlyForExactText) {
    WriteConfigFile("<config><smtpsecure>True</smtpsecure><smtpauthenticated>true</smtpauthenticated>"
                    "<queues><pop3queue><name>a</name><secure>1</secure></pop3queue>"
                    "<imapqueue><name>b</name><secure>True</secure></imapqueue></queues></config>");
    Config config;
    config.Load();
    EXPECT_FALSE(config.smtpSecure);
    EXPECT_TRUE(config.smtpAuthenticated);
    auto queue = std::dynamic_pointer_cast<Pop3Queue>(config.GetQueues().GetQueue(0));
    ASSERT_TRUE(queue);
    EXPECT_FALSE(queue->Details().secure);
    // An IMAP account without a "mailbox" element checks the inbox.
    auto imap = std::dynamic_pointer_cast<IMAPQueue>(config.GetQueues().GetQueue(1));
    ASSERT_TRUE(imap);
    EXPECT_FALSE(imap->Details().secure);
    EXPECT_EQ(imap->Mailbox(), L"INBOX");
}

// The second file has no smtpserver element, so the server from the first load must survive while
// the user name present in the file is taken over. Load only overwrites fields the file contains.
TEST_F(ConfigTest, ReloadKeepsSmtpFieldsTheFileLacks) {
    WriteConfigFile("<config><smtpserver>smtp.one</smtpserver><queues></queues></config>");
    Config config;
    config.Load();
    WriteConfigFile("<config><smtpusername>u</smtpusername></config>");
    config.Load();
    EXPECT_EQ(config.smtpServer, L"smtp.one");
    EXPECT_EQ(config.smtpUserName, L"u");
}

// Builds a configuration in memory, saves it, checks the raw text, loads it into a second Config
// and saves again to prove the output is stable.
TEST_F(ConfigTest, SavedFileRoundTripsAndProtectsPasswords) {
    Config config;
    config.smtpServer = L"smtp.example.org";
    config.smtpPassword = L"smtp-secret";
    auto pop = std::make_shared<Pop3Queue>();
    pop->Name() = L"Orders <pop>";
    pop->Details() = {L"mail.example.org", L"orders", L"pop-secret", true};
    // After loading, Countdown must equal this interval of 5, so a loaded queue starts counting
    // down from its interval.
    pop->Interval() = 5;
    pop->Actions().Add(std::make_shared<DeleteMessage>());
    pop->GetRules().Enabled() = true;
    auto imap = std::make_shared<IMAPQueue>();
    imap->Name() = L"Invoices";
    imap->Mailbox() = L"Invoices/2026";
    config.GetQueues().Add(pop);
    config.GetQueues().Add(imap);

    // The event is reset before saving so that IsSignalled afterwards can only be true because
    // SaveConfig signalled it.
    EventLoadConfig loadConfig;
    loadConfig.Reset();
    SaveConfig(config);
    EXPECT_TRUE(loadConfig.IsSignalled());

    const std::string saved = ReadConfigFile();
    // Neither plain password may appear anywhere in the file, because both are written in
    // protected form.
    EXPECT_EQ(saved.find("secret"), std::string::npos);
    // rfind with position 0 is a starts-with test: the file must open with the smtpauthenticated
    // element directly after the root.
    EXPECT_EQ(saved.rfind("<config><smtpauthenticated>", 0), 0u);
    EXPECT_TRUE(saved.ends_with("</queues></config>"));
    // The "<" and ">" in the account name must be escaped as entities.
    EXPECT_NE(saved.find("<name>Orders &lt;pop&gt;</name>"), std::string::npos);
    // The IMAP queue was never given an interval or secure value, so the defaults 1 and false are
    // written. The mailbox sits between secure and actions, so this also fixes the element order.
    EXPECT_NE(saved.find("<interval>1</interval><secure>false</secure><mailbox>Invoices/2026</mailbox><actions>"),
              std::string::npos);

    Config loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetQueues().GetCount(), 2);
    auto pop2 = std::dynamic_pointer_cast<Pop3Queue>(loaded.GetQueues().GetQueue(0));
    auto imap2 = std::dynamic_pointer_cast<IMAPQueue>(loaded.GetQueues().GetQueue(1));
    ASSERT_TRUE(pop2 && imap2);
    EXPECT_EQ(pop2->Details().password, L"pop-secret");
    EXPECT_EQ(pop2->Countdown(), 5);
    EXPECT_EQ(loaded.smtpPassword, L"smtp-secret");
    EXPECT_EQ(imap2->Mailbox(), L"Invoices/2026");

    SaveConfig(loaded);
    // Protected passwords differ at every save, so the two texts are compared only after their
    // contents are blanked.
    EXPECT_EQ(WithoutSealedPasswords(ReadConfigFile()), WithoutSealedPasswords(saved));
}

// A file of a newer version (or edited by hand) with elements this version does not know: an
// option, an account kind, an account's field, an action kind, an action's field (also of the action
// that has none of its own), a rule kind, a setting of the rules and a rule's field. Each comes back
// unchanged and where it stood, also after the manager has edited the account.
TEST_F(ConfigTest, UnknownElementsAreWrittenBackInPlace) {
    // Besides the unknown elements, the file holds a non-default SMTP port, entity-escaped text
    // and empty elements. All of these must survive byte for byte apart from the password
    // contents.
    const std::string stored =
        "<config><smtpauthenticated>false</smtpauthenticated><smtpsecure>false</smtpsecure>"
        "<smtpserver>localhost</smtpserver><smtpusername></smtpusername><smtppassword></smtppassword>"
        "<smtpport>2525</smtpport>"
        "<queues>"
        "<ewsqueue><name>Exchange</name><url>https://mail.example.org/ews</url></ewsqueue>"
        "<pop3queue><name>Orders</name><server>mail.example.org</server><account>orders</account>"
        "<securepassword></securepassword><keepdays>30</keepdays><interval>5</interval><secure>true</secure>"
        "<actions><printbody><printername>Office</printername><templatename></templatename><copies>1</copies>"
        "<pages>999</pages><printallpages>0</printallpages><devmode></devmode><staple>top-left</staple></printbody>"
        "<printfax><number>+44 1632 960000</number><cover>Orders &amp; invoices</cover></printfax>"
        "<throwexception><message>test &lt;run&gt;</message></throwexception>"
        "</actions>"
        "<rules><enabled>true</enabled><casesensitive>true</casesensitive><allmustbetrue>any</allmustbetrue>"
        "<ruleregex><headerfield>Subject</headerfield><pattern>^Order [0-9]+$</pattern></ruleregex>"
        "<ruleheader><headerfield>Subject</headerfield><comparisontext>Invoice</comparisontext>"
        "<ruletest>Contains</ruletest><wholeword>true</wholeword></ruleheader>"
        "<ruleattachment><type>pdf</type></ruleattachment>"
        "<rulefalse><note>off for now</note></rulefalse>"
        "</rules>"
        "<labels><label>paid</label><label>urgent</label></labels>"
        "</pop3queue>"
        "</queues></config>";
    WriteConfigFile(stored);
    Config config;
    config.Load();
    // The ewsqueue element does not become a queue, so only the POP3 account counts. It is still
    // expected back in the saved file at its original position.
    ASSERT_EQ(config.GetQueues().GetCount(), 1);
    SaveConfig(config);
    EXPECT_EQ(WithoutSealedPasswords(ReadConfigFile()), WithoutSealedPasswords(stored));

    // The account edited as the manager does it: its actions replaced by edited copies.
    auto account = std::dynamic_pointer_cast<Pop3Queue>(config.GetQueues().GetQueue(0));
    ASSERT_TRUE(account);
    account->Interval() = 10;
    ActionList& actions = account->Actions();
    // Each action is cloned, all originals are removed from the end, and the clones are added. Any
    // unknown fields kept with an action must therefore travel with its clone.
    std::vector<std::shared_ptr<IAction>> copies;
    for (int i = 0; i < actions.GetCount(); ++i)
        copies.push_back(std::dynamic_pointer_cast<IAction>(actions.GetAt(i))->Clone());
    while (actions.GetCount() > 0) actions.RemoveAt(actions.GetCount() - 1);
    for (const auto& copy : copies) actions.Add(copy);
    // Its rules rebuilt as the rules page does it, from the rules it showed.
    Rules& rules = account->GetRules();
    const std::vector<std::shared_ptr<IRule>> shown(rules.Begin(), rules.End());
    // Only two rules come out of the four rule elements in the file. The others must still be
    // written back in place after Clear and Add.
    ASSERT_EQ(shown.size(), 2u);
    rules.Clear();
    for (const auto& rule : shown) rules.Add(rule);
    SaveConfig(config);
    std::string edited = stored;
    // "<interval>5<" is 12 characters (10 for the tag, 1 for the digit, 1 for "<"). Replacing
    // exactly those 12 with "<interval>10<" gives the only difference expected from the edit.
    edited.replace(edited.find("<interval>5<"), 12, "<interval>10<");
    EXPECT_EQ(WithoutSealedPasswords(ReadConfigFile()), WithoutSealedPasswords(edited));
}

// The file is decoded as it is read, and unknown elements are kept in UTF-8: characters beyond
// ASCII, from a UTF-8 file or an older Latin-1 one, and a zero byte, reach the fields and come back
// unchanged in the saved file (always UTF-8).
TEST_F(ConfigTest, FileCharactersReachFieldsAndKeptElementsUnchanged) {
    using namespace std::string_literals;
    // The first case is a UTF-8 file with 2-, 3- and 4-byte sequences; the second is the same text
    // in single-byte Latin-1. The string literal suffix keeps the embedded "\0", which a plain
    // char pointer would cut off.
    const struct {
        std::string file;
        std::wstring name;
        std::string keptOption;
        std::string keptLabels;
    } cases[] = {
        {"<config><smtpnote>\xc3\xa9t\xc3\xa9</smtpnote><queues><pop3queue>"
         "<name>B\xc3\xbcro \xe2\x82\xac \xf0\x9f\x98\x80</name>"
         "<labels><label>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 a\0b</label></labels></pop3queue></queues></config>"s,
         L"B\u00fcro \u20ac \U0001F600", "<smtpnote>\xc3\xa9t\xc3\xa9</smtpnote>",
         "<labels><label>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 a\0b</label></labels>"s},
        {"<config><smtpnote>\xe9t\xe9</smtpnote><queues><pop3queue><name>B\xfcro \xa3</name>"
         "<labels><label>caf\xe9 \xa3 a\0b</label></labels></pop3queue></queues></config>"s,
         L"B\u00fcro \u00a3", "<smtpnote>\xc3\xa9t\xc3\xa9</smtpnote>",
         "<labels><label>caf\xc3\xa9 \xc2\xa3 a\0b</label></labels>"s},
    };
    for (const auto& c : cases) {
        // Labels each failure with the case's kept option so the two cases can be told apart in
        // the output.
        SCOPED_TRACE(c.keptOption);
        WriteConfigFile(c.file);
        Config config;
        config.Load();
        ASSERT_EQ(config.GetQueues().GetCount(), 1);
        // The account name must come out decoded into wide characters, whichever encoding the file
        // used.
        EXPECT_EQ(config.GetQueues().GetQueue(0)->GetAccountName(), c.name);
        SaveConfig(config);
        const std::string saved = ReadConfigFile();
        // In the Latin-1 case the kept elements are expected in their UTF-8 form, so unknown
        // elements are re-encoded rather than copied byte for byte from the input.
        EXPECT_NE(saved.find(c.keptOption), std::string::npos);
        EXPECT_NE(saved.find(c.keptLabels), std::string::npos);
        // Read again, the saved file gives the same file.
        Config again;
        again.Load();
        SaveConfig(again);
        // Loading and saving the saved file once more must change nothing but the sealed password
        // contents.
        EXPECT_EQ(WithoutSealedPasswords(ReadConfigFile()), WithoutSealedPasswords(saved));
    }
}

// The legacy queue with protocol 1 must become an IMAP queue, and the one without a protocol must
// become a POP3 queue. All three queues keep their order between the newer elements.
TEST_F(ConfigTest, LegacyQueuesAreConvertedInPlace) {
    // "password" holds the older scrambled form: each unit exclusive-or 0x5A ("pw" -> "*-").
    WriteConfigFile("<config><queues>"
                    "<pop3queue><name>first</name></pop3queue>"
                    "<queue><name>legacy</name><server>imap.example.org</server><account>acc</account>"
                    "<password>*-</password><protocol>1</protocol><interval>7</interval><secure>true</secure>"
                    "<actions><deletemessage></deletemessage></actions>"
                    "<rules><enabled>true</enabled><allmustbetrue>any</allmustbetrue><ruletrue></ruletrue></rules>"
                    "</queue>"
                    "<queue><name>old pop</name></queue>"
                    "</queues></config>");
    Config config;
    config.Load();
    ASSERT_EQ(config.GetQueues().GetCount(), 3);
    auto imap = std::dynamic_pointer_cast<IMAPQueue>(config.GetQueues().GetQueue(1));
    ASSERT_TRUE(imap);
    EXPECT_EQ(imap->GetAccountName(), L"legacy");
    EXPECT_EQ(imap->Mailbox(), L"INBOX");
    EXPECT_EQ(imap->Details().server, L"imap.example.org");
    EXPECT_EQ(imap->Details().password, L"pw");
    EXPECT_TRUE(imap->Details().secure);
    EXPECT_EQ(imap->Interval(), 7);
    // The countdown is set from the loaded interval of 7, as it is for newer queue elements.
    EXPECT_EQ(imap->Countdown(), 7);
    EXPECT_EQ(imap->Actions().GetCount(), 1);
    EXPECT_TRUE(imap->GetRules().Enabled());
    // The legacy rules with allmustbetrue "any" must give Mode 1, and their single rule must be
    // carried over.
    EXPECT_EQ(imap->GetRules().Mode(), 1);
    EXPECT_EQ(std::distance(imap->GetRules().Begin(), imap->GetRules().End()), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<Pop3Queue>(config.GetQueues().GetQueue(2)));

    SaveConfig(config);
    const std::string saved = ReadConfigFile();
    // Once saved, the legacy elements and the scrambled password element are gone: the queue is
    // written under its new element name.
    EXPECT_EQ(saved.find("<queue>"), std::string::npos);
    EXPECT_NE(saved.find("<imapqueue><name>legacy</name>"), std::string::npos);
    EXPECT_EQ(saved.find("<password>"), std::string::npos);
}

// Both files hold both password elements in opposite order, and the element that comes later in
// the queue decides the password.
TEST_F(ConfigTest, LaterPasswordElementWins) {
    Config config;
    {
        WriteConfigFile("<config><queues><pop3queue><securepassword>00</securepassword><password>*-</password>"
                        "</pop3queue></queues></config>");
        config.Load();
        EXPECT_EQ(std::dynamic_pointer_cast<Pop3Queue>(config.GetQueues().GetQueue(0))->Details().password, L"pw");
    }
    WriteConfigFile("<config><queues><pop3queue><password>*-</password><securepassword>00</securepassword>"
                    "</pop3queue></queues></config>");
    config.Load();
    EXPECT_EQ(std::dynamic_pointer_cast<Pop3Queue>(config.GetQueues().GetQueue(0))->Details().password, L"");
}

// The character reference in the second file makes Load throw. The two queues and the SMTP server
// from the first load must remain, so nothing is replaced until the whole file has been read.
TEST_F(ConfigTest, DamagedFileKeepsTheRunningConfiguration) {
    WriteConfigFile("<config><smtpserver>good</smtpserver><queues><pop3queue><name>a</name></pop3queue>"
                    "<imapqueue><name>b</name></imapqueue></queues></config>");
    Config config;
    config.Load();
    WriteConfigFile("<config><smtpserver>bad</smtpserver><queues><pop3queue><name>&#65;</name></pop3queue>"
                    "</queues></config>");
    try {
        config.Load();
        FAIL() << "a damaged file must fail the load";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error unknown entity reading config file");
    }
    EXPECT_EQ(config.GetQueues().GetCount(), 2);
    EXPECT_EQ(config.smtpServer, L"good");
}

// Files that must not replace a running configuration: each fails the load with its reason, and
// the accounts and settings loaded before stay.
TEST_F(ConfigTest, CutOffEmptyDeepAndHugeFilesKeepTheRunningConfiguration) {
    // Each case starts from this file freshly loaded, then tries to load a bad file over it.
    const std::string good = "<config><smtpserver>good</smtpserver><queues><pop3queue><name>a</name></pop3queue>"
                             "</queues></config>";
    std::string deep = "<config><queues><pop3queue><actions>";
    // Opens 300000 nested actions elements, far past the 64-level limit named in the expected
    // message.
    for (int i = 0; i < 300000; ++i) deep += "<actions>";
    std::string huge = "<config><smtpserver>huge</smtpserver><queues><pop3queue><name>";
    // The name alone holds kMaxXmlFileSize bytes, so the whole file is larger than that limit and
    // must be refused.
    huge.append(kMaxXmlFileSize, 'n');
    huge += "</name></pop3queue></queues></config>";
    const std::pair<std::string, std::wstring> cases[] = {
        {"<config><smtpserver>cut</smtpserver><queues><pop3queue><name>b</name><account>x</account>",
         L"before its root element is closed"},
        {"<config><smtpserver>cut</smtpserver></con", L"before its root element is closed"},
        {"", L"before its root element is closed"},
        {deep, L"deeper than 64 levels"},
        {huge, L"bytes and is not read"},
    };
    for (const auto& [file, error] : cases) {
        SCOPED_TRACE(file.substr(0, 80));
        WriteConfigFile(good);
        Config config;
        config.Load();
        WriteConfigFile(file);
        try {
            config.Load();
            ADD_FAILURE() << "the file was loaded";
        } catch (const Exception& e) {
            // Only a part of the message is checked, because it may carry details such as the
            // size. ToNarrow prints the full message on failure.
            EXPECT_NE(e.GetMessage().find(error), std::wstring::npos) << ToNarrow(e.GetMessage());
        }
        ASSERT_EQ(config.GetQueues().GetCount(), 1);
        EXPECT_EQ(config.smtpServer, L"good");
    }
    // Sixty-four levels are still read, and a declaration opens no level.
    std::string levels = "<?xml version=\"1.0\"?><config><smtpserver>deep</smtpserver>";
    // The config element is level 1 and 63 nested x elements bring the depth to exactly 64. The
    // XML declaration before them must not count as a level.
    for (int i = 1; i < 64; ++i) levels += "<x>";
    for (int i = 1; i < 64; ++i) levels += "</x>";
    WriteConfigFile(levels + "</config>");
    Config config;
    config.Load();
    EXPECT_EQ(config.smtpServer, L"deep");
}

// A newly constructed IMAP or POP3 queue must start with interval and countdown 1, secure off, no
// actions and rules disabled; the IMAP queue also checks INBOX.
TEST_F(ConfigTest, NewQueuesHaveTheirDefaults) {
    IMAPQueue imap;
    Pop3Queue pop;
    EXPECT_EQ(imap.Mailbox(), L"INBOX");
    for (AccountQueue* queue : {static_cast<AccountQueue*>(&imap), static_cast<AccountQueue*>(&pop)}) {
        EXPECT_EQ(queue->Interval(), 1);
        EXPECT_EQ(queue->Countdown(), 1);
        EXPECT_FALSE(queue->Details().secure);
        EXPECT_EQ(queue->Actions().GetCount(), 0);
        EXPECT_FALSE(queue->GetRules().Enabled());
    }
    EXPECT_EQ(pop.GetName(false), L"POP3");
    EXPECT_EQ(pop.GetIconId(), 147);
    EXPECT_EQ(imap.GetDescription(), L"IMAP email queue");
    EXPECT_EQ(MailQueue().GetDescription(), L"POP3 and IMAP mail queue");
    try {
        Config config;
        // Calling Process on the base MailQueue must throw, with the message and code checked
        // below.
        MailQueue().Process(false, config);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Legacy code, not in use.");
        EXPECT_EQ(e.GetCode(), 0x20000000u);
    }
}

// The account key must depend only on the server and account fields. Renaming the queue keeps the
// key, and a different account changes it.
TEST_F(ConfigTest, AccountKeyFollowsServerAndAccountOnly) {
    Pop3Queue a;
    a.Details().server = L"mail.example.org";
    a.Details().account = L"orders";
    const std::wstring key = a.GetAccountKey();
    EXPECT_EQ(key, L"f73a150c3a8dd371e0c045b32d5585f7");  // md5sum of "mail.example.orgorders"
    a.Name() = L"renamed";
    EXPECT_EQ(a.GetAccountKey(), key);
    a.Details().account = L"other";
    EXPECT_NE(a.GetAccountKey(), key);
}

}  // namespace
