// The variables of a message, from the fixture messages.
#include "message/MessageSupport.h"
#include "service/BuildTemplateVariables.h"
#include "service/Template.h"
#include "service/TemplateValue.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
