/*
 * Tests the email date parser. DateHeaderReader and ParseEmailDate turn a Date header into an
 * EmailDate holding three forms: the written time with its offset and zone, the UTC time and the
 * local time, and its selector chooses which form Get returns. DateTest sets TZ to UTC, so the
 * local form equals the UTC form, and gives each test its own root whose log can be read back. The
 * cases cover zone names and numeric offsets, two-digit years, conversion and calendar errors,
 * rollover and the current time.
 */
#include "base/Exception.h"
#include "common/Files.h"
#include "service/mail/DateTime.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Calendar fields only; offset and zone are compared separately.
struct Fields {
    int year, month, day, hour, minute, second;
};

// Checks each field on its own, so a failure names the field, and tags it with `what`.
void ExpectFields(const DateTime& value, const Fields& expected, const std::string& what) {
    EXPECT_EQ(value.year, expected.year) << what;
    EXPECT_EQ(value.month, expected.month) << what;
    EXPECT_EQ(value.day, expected.day) << what;
    EXPECT_EQ(value.hour, expected.hour) << what;
    EXPECT_EQ(value.minute, expected.minute) << what;
    EXPECT_EQ(value.second, expected.second) << what;
}

// Parses a single header; any exception from the parser passes through to the test.
EmailDate Parse(const std::wstring& text) {
    DateHeaderReader reader(text);
    return ParseEmailDate(reader);
}

using tvtest::ZoneScope;

// Dates log unknown zones; each test logs into a private data folder and can read the lines.
class DateTest : public ::testing::Test {
protected:
    // Reads the whole log as bytes; if the file cannot be opened, the result is an empty string.
    std::string LogText() const {
        std::ifstream in(PathFromWide(GetLogPath()), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before zone_, so the root is built first and torn down last.
    tvtest::TempRoot root_;
    ZoneScope zone_{"UTC"};
};

// Offset is in minutes east of UTC (+0100 gives 60). zone keeps a trailing parenthesised comment,
// and is empty otherwise.
struct WrittenCase {
    std::wstring header;
    Fields written;
    int offset;
    std::wstring zone;
    Fields utc;
};

TEST_F(DateTest, ReadsTheWrittenFormAndConvertsToUtc) {
    // Two-digit years below 50 fall in the 2000s and those from 50 up in the 1900s (49 gives 2049,
    // 50 gives 1950). Zone names give fixed offsets whatever the date, so EDT in February still
    // gives -240. A two-digit offset such as +01 counts as hours (60). Crossing midnight moves the
    // day, as -1200 on 31 Dec moves it into 2024.
    const WrittenCase cases[] = {
        {L"Mon, 3 Jan 2011 10:20:30 +0100 (CET)", {2011, 1, 3, 10, 20, 30}, 60, L"(CET)", {2011, 1, 3, 9, 20, 30}},
        {L"3 Jan 11 10:20 GMT", {2011, 1, 3, 10, 20, 0}, 0, L"", {2011, 1, 3, 10, 20, 0}},
        {L"Tue, 15 Nov 94 08:12:31 -0130", {1994, 11, 15, 8, 12, 31}, -90, L"", {1994, 11, 15, 9, 42, 31}},
        {L"Fri, 1 Feb 2008 23:30:00 EDT", {2008, 2, 1, 23, 30, 0}, -240, L"", {2008, 2, 2, 3, 30, 0}},
        {L"Fri, 1 Feb 2008 23:30:00 Z", {2008, 2, 1, 23, 30, 0}, 0, L"", {2008, 2, 1, 23, 30, 0}},
        {L"Sat, 29 Feb 2020 00:10:00 +0530 (IST)  ", {2020, 2, 29, 0, 10, 0}, 330, L"(IST)", {2020, 2, 28, 18, 40, 0}},
        {L"1 dec 1999 12:00:00 PST", {1999, 12, 1, 12, 0, 0}, -480, L"", {1999, 12, 1, 20, 0, 0}},
        {L"Thu, 01 JAN 1970 00:00:00 +01", {1970, 1, 1, 0, 0, 0}, 60, L"", {1969, 12, 31, 23, 0, 0}},
        {L"Wed, 5 Jul 2023 9 UT (no minutes)", {2023, 7, 5, 9, 0, 0}, 0, L"(no minutes)", {2023, 7, 5, 9, 0, 0}},
        {L"Sun, 31 Dec 2023 23:59:59 -1200", {2023, 12, 31, 23, 59, 59}, -720, L"", {2024, 1, 1, 11, 59, 59}},
        {L"\t12 Mar 49 01:02:03 CST\r\n", {2049, 3, 12, 1, 2, 3}, -360, L"", {2049, 3, 12, 7, 2, 3}},
        {L"12 Mar 50 01:02:03 MDT", {1950, 3, 12, 1, 2, 3}, -360, L"", {1950, 3, 12, 7, 2, 3}},
        {L"12 Mar 99 01:02:03 CDT", {1999, 3, 12, 1, 2, 3}, -300, L"", {1999, 3, 12, 6, 2, 3}},
        {L"12 Mar 100 01:02:03 MST", {100, 3, 12, 1, 2, 3}, -420, L"", {0, 0, 0, 0, 0, 0}},
        {L"Mon, 10 Oct 2022 14:00:00 EST", {2022, 10, 10, 14, 0, 0}, -300, L"", {2022, 10, 10, 19, 0, 0}},
        {L"Mon, 10 Oct 2022 14:00:00 PDT", {2022, 10, 10, 14, 0, 0}, -420, L"", {2022, 10, 10, 21, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string what = boost::lexical_cast<std::string>(c.header.size()) + " chars, case year " +
                                 std::to_string(c.written.year);
        if (c.written.year == 100) {
            // A three-digit year stays as written and lies outside the calendar's range.
            EXPECT_THROW(Parse(c.header), std::out_of_range) << what;
            continue;
        }
        const EmailDate date = Parse(c.header);
        EXPECT_EQ(date.selector, 0u);
        ExpectFields(date.written, c.written, what);
        // Worked case: -0130 gives -90, so the written 08:12:31 becomes 09:42:31 UTC.
        EXPECT_EQ(date.written.offset, c.offset) << what;
        EXPECT_EQ(date.written.zone, c.zone) << what;
        ExpectFields(date.utc, c.utc, what);
        // Every parsed UTC form here carries zone (UTC) and offset 0, whatever was written.
        EXPECT_EQ(date.utc.zone, L"(UTC)");
        EXPECT_EQ(date.utc.offset, 0);
        ExpectFields(date.local, c.utc, what);  // TZ=UTC in this fixture
    }
}

// CEST counts as unknown: its offset is 0, so the UTC time equals the written time, and the zone
// name goes to the log.
TEST_F(DateTest, UnknownZoneIsLoggedAndCountsAsUtc) {
    const EmailDate date = Parse(L"Fri, 1 Feb 2008 23:30:00 CEST");
    EXPECT_EQ(date.written.offset, 0);
    ExpectFields(date.utc, {2008, 2, 1, 23, 30, 0}, "CEST");
    EXPECT_NE(LogText().find("Unknown time zone in date header: CEST"), std::string::npos) << LogText();
}

// Z and the lone letter a are both single letters; neither of them writes a log line.
TEST_F(DateTest, SingleLetterZoneIsNotLogged) {
    Parse(L"Fri, 1 Feb 2008 23:30:00 Z");
    Parse(L"Fri, 1 Feb 2008 23:30:00 a");
    EXPECT_EQ(LogText().find("Unknown time zone"), std::string::npos) << LogText();
}

// With blanks around the colon, the time stops at the hour, and the leftover 30 is read as a zone,
// which is unknown and logged.
TEST_F(DateTest, SpacedColonEndsTheTimeAtTheHour) {
    const EmailDate date = Parse(L"Fri, 1 Feb 2008 23 : 30");
    ExpectFields(date.written, {2008, 2, 1, 23, 0, 0}, "spaced colon");
    EXPECT_EQ(date.written.offset, 0);
    EXPECT_NE(LogText().find("Unknown time zone in date header: 30"), std::string::npos) << LogText();
}

// Month failures throw Exception with a text message. One text is for input that ends before the
// month; the other is for a word that is no month, including a truncated one such as Ja.
TEST_F(DateTest, MonthErrorsCarryTheirLines) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Fri, 1 Foo 2008 10:00:00 +0000", L"Error: Error parsing email date (333 ../service/datetime)"},
        {L"Fri, 1", L"Error: Error parsing email date (315 ../service/datetime)"},
        {L"Fri, 1  \t", L"Error: Error parsing email date (315 ../service/datetime)"},
        {L"1 Ja", L"Error: Error parsing email date (333 ../service/datetime)"},
    };
    for (const auto& [header, text] : cases) {
        try {
            Parse(header);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), text);
            EXPECT_EQ(e.GetCode(), Exception::kTextCode);
        }
    }
}

// Each header fails a numeric conversion: it has a missing number, a number too large to convert,
// or a malformed numeric offset. The failure arrives as boost's bad_lexical_cast with its standard
// message.
TEST_F(DateTest, MissingOrOversizedNumbersFailWithTheConversionError) {
    for (const std::wstring header : {L"", L"Mon, Jan 2011 10:00", L"3 Jan  GMT",
                                      L"3 Jan 2011", L"3 Jan 2011 99999:00", L"70000 Jan 2011 10:00",
                                      L"3 Jan 2011 10:00 +01:0", L"3 Jan 2011 10:00 +0x00", L"3 Jan 2011 10:00 +01 (X)",
                                      L"3 Jan 2011 10:00 +-100", L"3 Jan 2011 10:00 -+100", L"3 Jan 2011 10:00 +01-1"}) {
        try {
            Parse(header);
            ADD_FAILURE() << "no exception for " << header.size() << " chars";
        } catch (const boost::bad_lexical_cast& e) {
            EXPECT_STREQ(e.what(), "bad lexical cast: source type value could not be interpreted as target");
        }
    }
}

// Impossible dates fail inside boost's gregorian checks as out_of_range with boost's texts: day
// 32, 29 Feb in a non-leap year, and a year before 1400.
TEST_F(DateTest, ImpossibleCalendarValuesFailWithTheDateErrors) {
    const std::pair<std::wstring, std::string> cases[] = {
        {L"32 Jan 2011 10:00:00 GMT", "Day of month value is out of range 1..31"},
        {L"29 Feb 2011 10:00:00 GMT", "Day of month is not valid for year"},
        {L"1 Jan 1066 10:00:00 GMT", "Year is out of valid range: 1400..9999"},
    };
    for (const auto& [header, text] : cases) {
        try {
            Parse(header);
            ADD_FAILURE() << text;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
    // A month of 13, set directly rather than parsed, also fails, in ToPtime.
    DateTime bad;
    bad.year = 2011;
    bad.month = 13;
    bad.day = 1;
    EXPECT_THROW(bad.ToPtime(), std::out_of_range);
}

// Overflowing fields are added, not rejected: 25 h + 61 min + 61 s from midnight is 26:02:01,
// which is 02:02:01 on 2 Jan.
TEST_F(DateTest, LargeHoursRollOverIntoTheNextDay) {
    const EmailDate date = Parse(L"1 Jan 2011 25:61:61 GMT");
    ExpectFields(date.utc, {2011, 1, 2, 2, 2, 1}, "rollover");
}

// ToPtime uses the fields alone: the written form gives 10:20:30 although its offset is +60, and
// the UTC form gives 09:20:30.
TEST_F(DateTest, ToPtimeIgnoresTheOffset) {
    const EmailDate date = Parse(L"Mon, 3 Jan 2011 10:20:30 +0100");
    EXPECT_EQ(boost::posix_time::to_simple_string(date.written.ToPtime()), "2011-Jan-03 10:20:30");
    EXPECT_EQ(boost::posix_time::to_simple_string(date.utc.ToPtime()), "2011-Jan-03 09:20:30");
}

// selector 0 gives the written form, 1 the local form and 2 the UTC form; any other value also
// gives the UTC form.
TEST_F(DateTest, SelectorPicksTheForm) {
    EmailDate date = Parse(L"Mon, 3 Jan 2011 10:20:30 +0100");
    // Under TZ=UTC the local form matches the UTC form, so an impossible hour marks the local one.
    date.local.hour = 77;
    EXPECT_EQ(date.Get().hour, 10);
    date.selector = 1;
    EXPECT_EQ(date.Get().hour, 77);
    date.selector = 2;
    EXPECT_EQ(date.Get().hour, 9);
    date.selector = 12345;
    EXPECT_EQ(date.Get().hour, 9);
}

// The local offset is the one in force at the date's own instant: Berlin gives 60 in winter and
// 120 in summer. The -0130 case is 09:42:31 UTC, which becomes 10:42:31 with 60.
TEST(DateLocalTime, UsesTheOffsetOfTheDatesOwnInstant) {
    ZoneScope zone("Europe/Berlin");
    struct LocalCase {
        std::wstring header;
        Fields local;
        int offset;
    };
    const LocalCase cases[] = {
        {L"Mon, 3 Jan 2011 10:20:30 +0000", {2011, 1, 3, 11, 20, 30}, 60},
        {L"Fri, 15 Jul 2011 10:20:30 +0000", {2011, 7, 15, 12, 20, 30}, 120},
        // Just before and after the spring change (01:00 UTC on 27 March 2011).
        {L"Sun, 27 Mar 2011 00:59:59 GMT", {2011, 3, 27, 1, 59, 59}, 60},
        {L"Sun, 27 Mar 2011 01:00:00 GMT", {2011, 3, 27, 3, 0, 0}, 120},
        {L"Tue, 15 Nov 94 08:12:31 -0130", {1994, 11, 15, 10, 42, 31}, 60},
    };
    for (const auto& c : cases) {
        const EmailDate date = Parse(c.header);
        ExpectFields(date.local, c.local, std::to_string(c.local.month) + "/" + std::to_string(c.local.hour));
        EXPECT_EQ(date.local.offset, c.offset);
    }
    // The local zone name comes in parentheses and follows the date, CET in January and CEST in
    // July.
    EXPECT_EQ(Parse(L"3 Jan 2011 10:00 GMT").local.zone, L"(CET)");
    EXPECT_EQ(Parse(L"3 Jul 2011 10:00 GMT").local.zone, L"(CEST)");
}

// Sydney is at +11 in January and +10 in July, so 10:00 UTC becomes 21:00 and 20:00.
TEST(DateLocalTime, SouthernSummerInJanuary) {
    ZoneScope zone("Australia/Sydney");
    ExpectFields(Parse(L"3 Jan 2011 10:00 GMT").local, {2011, 1, 3, 21, 0, 0}, "Sydney summer");
    ExpectFields(Parse(L"3 Jul 2011 10:00 GMT").local, {2011, 7, 3, 20, 0, 0}, "Sydney winter");
}

// GetCurrentDateTime gives UTC with an empty zone, unlike parsed UTC forms, which carry (UTC).
TEST(DateCurrent, NowInUtcAndLocal) {
    ZoneScope zone("Asia/Kolkata");  // +05:30 all year
    const std::time_t before = std::time(nullptr);
    const DateTime utc = GetCurrentDateTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(utc.zone, L"");
    EXPECT_EQ(utc.offset, 0);
    std::tm tm{};
    // Rebuilds a time_t from the fields with timegm, which reads them as UTC. The result must fall
    // between two clock readings taken around the call; all three have one-second resolution.
    tm.tm_year = utc.year - 1900;
    tm.tm_mon = utc.month - 1;
    tm.tm_mday = utc.day;
    tm.tm_hour = utc.hour;
    tm.tm_min = utc.minute;
    tm.tm_sec = utc.second;
    const std::time_t now = timegm(&tm);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);

    // In the current email date the written form equals the local one, and Kolkata's fixed offset
    // of 330 shows both as the offset and as the gap between the local and UTC times.
    const EmailDate date = GetCurrentEmailDate();
    EXPECT_EQ(date.selector, 0u);
    EXPECT_EQ(date.local.offset, 330);
    const auto minutes = (date.local.ToPtime() - date.utc.ToPtime()).total_seconds() / 60;
    EXPECT_EQ(minutes, 330);
    EXPECT_EQ(date.written.ToPtime(), date.local.ToPtime());
}

}  // namespace
