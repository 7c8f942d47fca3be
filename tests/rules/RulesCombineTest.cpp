/*
 * Checks how Rules combines its child rules. A disabled set passes without evaluating any rule.
 * Mode 0 needs every rule to pass and stops at the first failure, and any other mode needs one
 * pass and stops there. Scripted rules count their evaluations, so the table can tell a
 * short-circuit from a full run, and a Throw outcome placed after the deciding rule proves that
 * rule is never reached. Further tests show that an exception from a rule that is reached leaves
 * Evaluate, and that a new Rules starts disabled, in mode 0 and empty.
 */
#include "base/Exception.h"
#include "common/rules/Rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A rule with a fixed outcome that counts how often it was asked.
class Scripted : public IRule {
public:
    // Throw marks a rule that must not be reached: if it were evaluated, the case would raise an
    // exception instead of returning a result.
    enum Outcome { Pass, Fail, Throw };
    explicit Scripted(Outcome outcome) : outcome_(outcome) {}
    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    // The message is ignored, so the tests pass nullptr. The count rises before a Throw outcome
    // raises, so a thrown evaluation still counts as one call.
    bool Evaluate(std::shared_ptr<Message>) override {
        ++calls;
        if (outcome_ == Throw) throw Exception(L"Unrecognised test", 95, L"rules");
        return outcome_ == Pass;
    }
    int calls = 0;

private:
    Outcome outcome_;
};

struct CombineCase {
    const char* name;
    bool enabled;
    int mode;
    std::vector<Scripted::Outcome> rules;
    bool expected;
    // Holds one entry per entry of rules, and the two are read in parallel by index.
    std::vector<int> calls;  // evaluations of each rule
};

// For example, "all stops at the first failure" has mode 0 with Fail then Throw, and Evaluate
// returns false after one call. If the second rule had been asked, the case would have thrown.
const CombineCase kCombineCases[] = {
    {"disabled passes without asking", false, 0, {Scripted::Fail, Scripted::Throw}, true, {0, 0}},
    {"disabled any passes", false, 1, {Scripted::Fail}, true, {0}},
    {"all of none passes", true, 0, {}, true, {}},
    {"any of none fails", true, 1, {}, false, {}},
    {"all stops at the first failure", true, 0, {Scripted::Fail, Scripted::Throw}, false, {1, 0}},
    {"any stops at the first pass", true, 1, {Scripted::Pass, Scripted::Throw}, true, {1, 0}},
    {"all passing", true, 0, {Scripted::Pass, Scripted::Pass}, true, {1, 1}},
    {"all with a late failure", true, 0, {Scripted::Pass, Scripted::Fail}, false, {1, 1}},
    {"any with a late pass", true, 1, {Scripted::Fail, Scripted::Pass}, true, {1, 1}},
    {"any failing", true, 1, {Scripted::Fail, Scripted::Fail}, false, {1, 1}},
    {"any non-zero mode is any", true, 7, {Scripted::Fail, Scripted::Pass}, true, {1, 1}},
};

TEST(Rules, CombineAllAnyAndDisabled) {
    for (const CombineCase& c : kCombineCases) {
        Rules rules;
        rules.Enabled() = c.enabled;
        rules.Mode() = c.mode;
        // The test keeps its own pointers to the Scripted rules so that it can read their calls
        // counters after Evaluate.
        std::vector<std::shared_ptr<Scripted>> added;
        for (auto outcome : c.rules) {
            added.push_back(std::make_shared<Scripted>(outcome));
            rules.Add(added.back());
        }
        EXPECT_EQ(rules.Evaluate(nullptr), c.expected) << c.name;
        for (std::size_t i = 0; i < added.size(); ++i) EXPECT_EQ(added[i]->calls, c.calls[i]) << c.name << " rule " << i;
    }
}

// The mode stays at its default 0, so the first passing rule does not decide and the second is
// evaluated. Its exception comes out of Evaluate.
TEST(Rules, AFailureOfTheDecidingRulePassesThrough) {
    Rules rules;
    rules.Enabled() = true;
    rules.Add(std::make_shared<Scripted>(Scripted::Pass));
    rules.Add(std::make_shared<Scripted>(Scripted::Throw));
    EXPECT_THROW(rules.Evaluate(nullptr), Exception);
}

TEST(Rules, StartsDisabledAllAndEmpty) {
    Rules rules;
    EXPECT_FALSE(rules.Enabled());
    EXPECT_EQ(rules.Mode(), 0);
    EXPECT_EQ(rules.Begin(), rules.End());
    rules.Add(std::make_shared<RuleTrue>());
    rules.Add(std::make_shared<RuleFalse>());
    // The iterator difference counts the two added rules.
    EXPECT_EQ(rules.End() - rules.Begin(), 2);
    rules.Clear();
    EXPECT_EQ(rules.Begin(), rules.End());
}

}  // namespace
