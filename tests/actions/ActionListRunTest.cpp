/*
 * Checks ActionList::Run on a real message file. Probe records the content type it finds current,
 * selects part 2, and then returns or throws as configured. The list must make the whole message
 * current again before each child. An ordinary failure is written to the log while the remaining
 * children still run, but a failure of kind Environment leaves the list, and any nested lists, at
 * once without logging. LoggedTexts reads the log under the test's temporary root and strips each
 * line's stamp.
 */
#include "common/actions/ActionList.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/accounts/Config.h"
#include "service/mail/Message.h"
#include "support/TestEnvironment.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The list hands the configuration on untouched; the probes never look at it.
Config& UnusedConfig() {
    // A function-local static, so every test shares this one Config.
    static Config config;
    return config;
}

std::shared_ptr<Message> LoadMessage(const std::string& name) {
    std::ifstream file(tvtest::SourcePath("tests/fixtures/rules/" + name), std::ios::binary);
    // Reads the whole fixture as raw bytes; the binary mode keeps line endings unchanged.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::make_shared<Message>(bytes.data(), bytes.size(), 1);
}

// Lines the log wrote, without their stamps.
std::vector<std::wstring> LoggedTexts(const tvtest::TempRoot& root) {
    // The log is written under the TempRoot, so each test reads only its own lines.
    std::ifstream file(root.Path() / "var/lib/Tavrel/log.txt");
    std::vector<std::wstring> texts;
    for (std::string line; std::getline(file, line);) {
        // Drops a trailing carriage return so lines ending in CRLF compare equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "<build> YYYY-MM-DD hh:mm:ss <text>"
        std::size_t at = 0;
        // Stops at the third space, skipping the build, date and time fields. For "B D T some
        // text", the spaces sit at 1, 3 and 5, so at is 5 and the text is "some text". A line with
        // fewer than three spaces is kept whole.
        for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
        texts.push_back(ToWide(at == std::string::npos ? line : line.substr(at + 1)));
    }
    return texts;
}

// Records the part it finds current, leaves another one current and then fails as told.
class Probe : public IAction {
public:
    // None returns normally. TavrelException and Environment throw Exception, the latter marked as
    // an environment failure. StandardException throws std::runtime_error and Other throws a bare
    // int.
    enum Failure { None, TavrelException, StandardException, Other, Environment };
    Probe(std::vector<std::string>& seen, Failure failure) : seen_(seen), failure_(failure) {}

    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    // Probes are never copied, so Create and Clone just return null.
    std::shared_ptr<IObject> Create() const override { return nullptr; }
    std::wstring GetName(bool) const override { return L"Probe"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return {}; }
    bool IsEditable() const override { return false; }
    std::shared_ptr<IAction> Clone() const override { return nullptr; }

    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) override {
        seen_.push_back(ToNarrow(message->GetContentType()));
        // Leaves part 2 current so the next child would see another content type if the list did
        // not reset it.
        message->SelectPart(2);
        switch (failure_) {
            case None: return;
            case TavrelException: throw Exception(L"printer on fire", 12, L"probe");
            case StandardException: throw std::runtime_error("standard failure");
            case Other: throw 42;
            case Environment:
                throw Exception(L"print server gone", 13, L"probe").SetKind(platform::FailureKind::Environment);
        }
    }

private:
    std::vector<std::string>& seen_;
    Failure failure_;
};

TEST(ActionListRun, EachFailureIsLoggedAndTheRestStillRun) {
    const tvtest::TempRoot root;
    std::vector<std::string> seen;
    auto nested = std::make_shared<ActionList>();
    nested->Add(std::make_shared<Probe>(seen, Probe::StandardException));
    nested->Add(std::make_shared<Probe>(seen, Probe::None));

    ActionList list;
    list.Add(std::make_shared<Probe>(seen, Probe::None));
    list.Add(std::make_shared<Probe>(seen, Probe::TavrelException));
    list.Add(nested);
    list.Add(std::make_shared<Probe>(seen, Probe::Other));
    list.Add(std::make_shared<Probe>(seen, Probe::None));

    auto message = LoadMessage("parts.eml");
    std::shared_ptr<MailProtocol> protocol;
    list.Run(message, protocol, UnusedConfig());

    // Every action ran, and each found the whole message current although the one before it
    // left the HTML part current.
    EXPECT_EQ(seen, std::vector<std::string>(6, "multipart/mixed; boundary=\"b1\""));
    // An Exception is logged as "Error: text (code source)", a standard exception by its what()
    // text, and anything else as a fixed line. Six entries in seen means the nested probe after
    // the failing one ran too.
    EXPECT_EQ(LoggedTexts(root), (std::vector<std::wstring>{L"Error: printer on fire (12 probe)", L"standard failure",
                                                            L"Unknown exception handling message."}));
    // The whole message is current again after the last child as well.
    EXPECT_EQ(message->GetContentType().find(L"multipart/mixed"), 0u);
}

// A failure of the environment, also inside a nested list, ends the whole list unlogged: the
// actions after it (a delete) must not run on a message that the check keeps.
TEST(ActionListRun, AFailureOfTheEnvironmentEndsTheList) {
    const tvtest::TempRoot root;
    std::vector<std::string> seen;
    auto nested = std::make_shared<ActionList>();
    nested->Add(std::make_shared<Probe>(seen, Probe::Environment));
    nested->Add(std::make_shared<Probe>(seen, Probe::None));
    ActionList list;
    list.Add(std::make_shared<Probe>(seen, Probe::TavrelException));
    list.Add(nested);
    list.Add(std::make_shared<Probe>(seen, Probe::None));

    auto message = LoadMessage("parts.eml");
    std::shared_ptr<MailProtocol> protocol;
    try {
        list.Run(message, protocol, UnusedConfig());
        ADD_FAILURE() << "the list went on";
    } catch (const Exception& e) {
        // The exception reaches the caller with its text already in the "Error: … (code source)"
        // form and its kind kept.
        EXPECT_EQ(e.GetMessage(), L"Error: print server gone (13 probe)");
        EXPECT_EQ(e.GetKind(), platform::FailureKind::Environment);
    }
    // Only the first failing probe and the nested environment probe ran; their logged text shows
    // the environment failure was not logged.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(LoggedTexts(root), std::vector<std::wstring>{L"Error: printer on fire (12 probe)"});
}

TEST(ActionListRun, AChildThatIsNoActionIsLoggedAsACastFailure) {
    const tvtest::TempRoot root;
    std::vector<std::string> seen;
    ActionList list;
    // Only actions belong in a list; anything else fails alone when its turn comes.
    class NotAnAction : public IObject {
    public:
        void StartElement(const std::wstring&, XMLReader&) override {}
        void EndElement(const std::wstring&, XMLReader&) override {}
        void Write(XMLStream&) const override {}
        std::shared_ptr<IObject> Create() const override { return nullptr; }
        std::wstring GetName(bool) const override { return {}; }
        int GetIconId() const override { return 0; }
        std::wstring GetDescription() const override { return {}; }
        bool IsEditable() const override { return false; }
    };
    list.Add(std::make_shared<NotAnAction>());
    list.Add(std::make_shared<Probe>(seen, Probe::None));

    auto message = LoadMessage("parts.eml");
    std::shared_ptr<MailProtocol> protocol;
    list.Run(message, protocol, UnusedConfig());
    EXPECT_EQ(seen.size(), 1u);
    // The non-action fails the cast, which is logged with code 1016 from "actions"; the probe
    // after it still runs, so seen has one entry.
    EXPECT_EQ(LoggedTexts(root), std::vector<std::wstring>{L"Error: Dynamic cast failure (1016 actions)"});
}

// An action of a newer version is not run: each message it would have acted on logs one line,
// and the actions around it run.
TEST(ActionListRun, AnUnknownKindIsSkippedWithOneLineAMessage) {
    const tvtest::TempRoot root;
    std::vector<std::string> seen;
    ActionList list;
    // The unknown element "stamp" is read and kept as a child the list cannot run.
    tvtest::ReadAt(list, L"actions", L"<actions><stamp><text>PAID</text></stamp></actions>");
    list.Add(std::make_shared<Probe>(seen, Probe::None));
    std::shared_ptr<MailProtocol> protocol;
    // Two runs of the same fixture give two identical log lines, one per run.
    for (const char* name : {"parts.eml", "parts.eml"}) {
        auto message = LoadMessage(name);
        list.Run(message, protocol, UnusedConfig());
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(LoggedTexts(root), std::vector<std::wstring>(2, L"Unknown action stamp: kept, not run"));
}

}  // namespace
