// The variables of a message, from the fixture messages.
#include "base/Exception.h"
#include "message/MessageSupport.h"
#include "service/template/BuildTemplateVariables.h"
#include "service/template/Template.h"
#include "service/template/TemplateValue.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class TemplateVariablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto key = root_.Path() / "var/lib/tavrel-registry/Software/Kestrane/Tavrel 2";
        std::filesystem::create_directories(key);
        std::ofstream(key / "SerialNumber") << "41";
    }

    static std::wstring Text(const TemplateVariables& variables, const wchar_t* name) {
        const TemplateValue* value = variables.Find(name);
        return value ? value->GetText() : L"<absent>";
    }

    tvtest::TempRoot root_;
};

TEST_F(TemplateVariablesTest, EveryNameFromAPlainMessage) {
    auto message = tvtest::LoadMessage("plain.eml");
    const TemplateVariables variables = BuildTemplateVariables(*message);
    EXPECT_EQ(Text(variables, L"serial"), L"41");
    EXPECT_EQ(Text(variables, L"subject"), L"Plain hello");
    EXPECT_EQ(Text(variables, L"from"), L"Alice Example <alice@example.org>");
    EXPECT_EQ(Text(variables, L"to"), L"bob@example.com");
    EXPECT_THAT(Text(variables, L"body"), ::testing::StartsWith(L"Hello Bob,"));

    const TemplateValue* date = variables.Find(L"date");
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->GetKind(), TemplateValue::Kind::Date);
    EXPECT_EQ(date->GetDate().written.year, 2011);
    EXPECT_EQ(date->GetDate().written.hour, 10);
    EXPECT_EQ(date->GetDate().utc.hour, 9);
    const TemplateValue* now = variables.Find(L"now");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetKind(), TemplateValue::Kind::Date);
    EXPECT_GE(now->GetDate().utc.year, 2024);

    EXPECT_EQ(Template(L"? date | dateformat:%Y-%m-%d ?").Evaluate(variables), L"2011-01-03");
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

// A missing Date leaves "date" out quietly; one that cannot be read leaves it out too, fails
// nothing and is logged once for the message however many actions build its variables.
TEST_F(TemplateVariablesTest, DateAbsentOrUnreadable) {
    auto missing = tvtest::LoadMessage("headers.eml");
    const TemplateVariables withoutDate = BuildTemplateVariables(*missing);
    EXPECT_EQ(withoutDate.Find(L"date"), nullptr);
    EXPECT_NE(withoutDate.Find(L"now"), nullptr);
    EXPECT_EQ(Template(L"[? date ?]").Evaluate(withoutDate), L"[]");
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());

    auto bad = tvtest::ParseText("From: a@example.org\r\nSubject: s\r\nDate: Mon, 3 Foo 2011 10:20:30 +0100\r\n\r\nbody\r\n");
    for (int action = 0; action < 3; ++action) {
        const TemplateVariables variables = BuildTemplateVariables(*bad);
        EXPECT_EQ(variables.Find(L"date"), nullptr);
        EXPECT_EQ(Text(variables, L"subject"), L"s");
    }
    EXPECT_THAT(servicetest::LogTexts(),
                ElementsAre(HasSubstr("Date header not read, \"date\" left empty: Mon, 3 Foo 2011 10:20:30 +0100: Error")));
}

// A container's own text is empty: the reply quotes its first plain part, else its first HTML part,
// never an attachment; the current part stays where it was.
TEST_F(TemplateVariablesTest, BodyOfAMultipartMessage) {
    struct Case {
        const char* fixture;
        const wchar_t* body;
    };
    for (const Case& c : {Case{"alternative.eml", L"plain version"},
                          Case{"related.eml", L"<html><body><img src=\"cid:logo@x\"><p>Related body</p></body></html>"},
                          Case{"attachment-only.eml", L"attached only"}}) {
        auto message = tvtest::LoadMessage(c.fixture);
        const std::wstring body = Text(BuildTemplateVariables(*message), L"body");
        EXPECT_THAT(body, ::testing::StartsWith(c.body)) << c.fixture;
        EXPECT_EQ(message->GetSelectedPart(), 0) << c.fixture;
    }
}

// A deferred value is made at the first lookup of its name only, once for every template after
// it; one whose making failed is tried again at the next lookup.
TEST(TemplateVariablesDeferred, MadeOnceWhenFirstNamed) {
    TemplateVariables variables;
    int made = 0;
    bool fail = true;
    variables.Set(L"subject", TemplateValue(std::wstring(L"s")));
    variables.SetDeferred(L"Body", [&] {
        ++made;
        if (std::exchange(fail, false)) throw Exception(L"not readable");
        return TemplateValue(std::wstring(L"the body"));
    });
    EXPECT_EQ(Template(L"/mail/? subject ?.eml").Evaluate(variables), L"/mail/s.eml");
    EXPECT_EQ(Template(L"? nosuch ?").Evaluate(variables), L"");
    EXPECT_EQ(made, 0);
    EXPECT_THROW(Template(L"? body ?").Evaluate(variables), Exception);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Template(L"[? BODY | upper ?]").Evaluate(variables), L"[THE BODY]");
    EXPECT_EQ(Template(L"? body | truncate:3 ? ? body ?").Evaluate(variables), L"the the body");
    EXPECT_EQ(made, 2);
    // Set replaces a deferred value as it replaces any other.
    variables.Set(L"body", TemplateValue(std::wstring(L"set")));
    EXPECT_EQ(Template(L"? body ?").Evaluate(variables), L"set");
    EXPECT_EQ(made, 2);
}

// The body read when a template names it is the message's text whole, through any filter, also
// for a large message with text outside ASCII; a template of the other variables leaves the
// current part where it was.
TEST_F(TemplateVariablesTest, BodyNamedByATemplateIsWhole) {
    std::string line = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC 42 \xF0\x9F\x93\xA7 ";
    std::string text;
    while (text.size() < (3u << 20)) text += line + "\r\n";
    auto message = tvtest::ParseText("From: a@example.org\r\nTo: b@example.org\r\nSubject: big\r\n"
                                     "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
                                     text);
    const std::wstring expected = message->GetReplyText();
    ASSERT_GT(expected.size(), 2u << 20);
    const TemplateVariables variables = BuildTemplateVariables(*message);
    EXPECT_EQ(Template(L"/x/? subject ?-? serial | padding:0,4 ?.eml").Evaluate(variables), L"/x/big-0041.eml");
    const std::wstring whole = Template(L"? body ?").Evaluate(variables);
    EXPECT_EQ(whole.size(), expected.size());
    EXPECT_TRUE(whole == expected);
    EXPECT_EQ(Template(L"? Body | truncate:6 ?|").Evaluate(variables), expected.substr(0, 6) + L"|");
    const std::wstring quoted = Template(L"? body | quote ?").Evaluate(variables);
    EXPECT_TRUE(quoted.starts_with(L"> " + expected.substr(0, 10)));
    EXPECT_EQ(std::count(quoted.begin(), quoted.end(), L'\n'), std::count(expected.begin(), expected.end(), L'\n') - 1);
    EXPECT_EQ(message->GetSelectedPart(), 0);
}

}  // namespace
