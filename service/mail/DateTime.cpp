/*
 * Turns the text of a mail Date header into the written DateTime and into the same instant in UTC
 * and in machine local time, and gives the current moment in these forms. ParseEmailDate drives
 * one DateHeaderReader in a fixed order: optional day name, day, month, year, time, zone, then any
 * trailing comment. ToUniversalTime subtracts the offset on a Boost ptime, and ToLocalTime goes on
 * from that UTC value through time_t and localtime_r. A bad month throws Exception, a bad number
 * throws boost::bad_lexical_cast, and fields that are no calendar date throw Boost's date errors.
 */
#include "service/mail/DateTime.h"

#include "base/Exception.h"
#include "common/Log.h"
#include "base/Strings.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;

namespace {

// The source file that the date errors name.
constexpr std::wstring_view kDateTimeSource = L"../service/datetime";
constexpr std::uint32_t kLineMonthMissing = 315;
constexpr std::uint32_t kLineMonthUnknown = 333;
constexpr std::uint32_t kLineLocalTime = 67;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
// The colon counts as a separator so that Number steps over the ':' between hour, minute and
// second.
bool IsSeparator(wchar_t c) { return IsBlank(c) || c == L':'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Digits only: Boost's cast would also take a sign ("-1" as 65535, "+1" as 1).
std::uint16_t DigitsToNumber(const std::wstring& digits) {
    // An empty string passes this test and lexical_cast then rejects it, so an empty run of digits
    // throws too.
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
        throw boost::bad_lexical_cast(typeid(std::wstring), typeid(std::uint16_t));
    }
    return boost::lexical_cast<std::uint16_t>(digits);
}

struct NamedZone {
    std::wstring_view name;
    std::int32_t hours;
};

// Whole-hour offsets only; words are compared with their case as written, so "est" is not found
// and counts as UTC.
constexpr std::array<NamedZone, 10> kZones{{
    {L"UT", 0}, {L"GMT", 0}, {L"EST", -5}, {L"EDT", -4}, {L"CST", -6},
    {L"CDT", -5}, {L"MST", -7}, {L"MDT", -6}, {L"PST", -8}, {L"PDT", -7},
}};

// The offset in hours of a zone word; unknown words count as UTC and are logged.
std::int32_t ZoneWordHours(const std::wstring& word) {
    for (const auto& zone : kZones) {
        if (word == zone.name) return zone.hours;
    }
    // A single letter is not logged, but it still counts as offset 0.
    if (!(word.size() == 1 && IsLetter(word[0]))) Log::Instance().SendMsg(L"Unknown time zone in date header: " + word);
    return 0;
}

pt::ptime MakePtime(const DateTime& value) {
    // A day such as 31 in month 4 makes greg::date throw.
    const greg::date date(static_cast<std::uint16_t>(value.year), static_cast<std::uint16_t>(value.month),
                          static_cast<std::uint16_t>(value.day));
    return pt::ptime(date, pt::hours(static_cast<std::uint16_t>(value.hour)) +
                               pt::minutes(static_cast<std::uint16_t>(value.minute)) +
                               pt::seconds(static_cast<std::uint16_t>(value.second)));
}

void SetFields(DateTime& target, const pt::ptime& time) {
    const greg::date date = time.date();
    const pt::time_duration clock = time.time_of_day();
    target.year = date.year();
    target.month = date.month();
    target.day = date.day();
    target.hour = static_cast<std::int32_t>(clock.hours());
    target.minute = static_cast<std::int32_t>(clock.minutes());
    target.second = static_cast<std::int32_t>(clock.seconds());
}

}  // namespace

pt::ptime DateTime::ToPtime() const { return MakePtime(*this); }

const DateTime& EmailDate::Get() const {
    if (selector == kWritten) return written;
    if (selector == kLocal) return local;
    return utc;
}

DateHeaderReader::DateHeaderReader(std::wstring text) : text_(std::move(text)) {}

void DateHeaderReader::SkipSeparators() {
    while (!AtEnd() && IsSeparator(Peek())) Advance();
}

std::uint16_t DateHeaderReader::Number() {
    SkipSeparators();
    std::wstring digits;
    while (!AtEnd() && IsDigit(Peek())) {
        digits += Peek();
        Advance();
    }
    return DigitsToNumber(digits);
}

std::wstring DateHeaderReader::Word() {
    std::wstring word;
    while (!AtEnd() && !IsBlank(Peek())) {
        word += Peek();
        Advance();
    }
    return word;
}

void DateHeaderReader::SkipDayName() {
    SkipSeparators();
    // The day name is optional, and a digit first means there is none. Otherwise everything up to
    // and over the comma is skipped; with no comma the text runs out and the day's Number throws.
    if (AtEnd() || IsDigit(Peek())) return;
    while (!AtEnd() && Peek() != L',') Advance();
    Advance();
}

std::int32_t DateHeaderReader::MonthName() {
    static constexpr std::array<std::wstring_view, 12> kMonths{L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                                               L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    SkipSeparators();
    if (AtEnd()) throw Exception(L"Error parsing email date", kLineMonthMissing, kDateTimeSource);
    std::wstring name;
    // Exactly three characters of any kind, lower-cased before comparing, so "MAR" and "Mar" both
    // give 3.
    for (int i = 0; i < 3 && !AtEnd(); ++i) {
        name += Peek();
        Advance();
    }
    name = ToLower(name);
    for (std::size_t month = 0; month < kMonths.size(); ++month) {
        if (name == kMonths[month]) return static_cast<std::int32_t>(month + 1);
    }
    throw Exception(L"Error parsing email date", kLineMonthUnknown, kDateTimeSource);
}

void DateHeaderReader::ZoneDigits(std::int32_t& hours, std::int32_t& minutes) {
    const auto pair = [this] {
        std::wstring digits;
        // Each pair is up to two characters: "0530" gives hours 5 and minutes 30, and a non-digit
        // throws.
        for (int i = 0; i < 2 && !AtEnd(); ++i) {
            digits += Peek();
            Advance();
        }
        return DigitsToNumber(digits);
    };
    SkipSeparators();
    if (!AtEnd()) hours = pair();
    if (!AtEnd()) minutes = pair();
}

std::wstring DateHeaderReader::Rest() {
    std::wstring rest = Trim(std::wstring_view(text_).substr(std::min(position_, text_.size())));
    position_ = text_.size();
    return rest;
}

EmailDate ParseEmailDate(DateHeaderReader& reader) {
    EmailDate result;
    DateTime& written = result.written;

    reader.SkipDayName();
    written.day = reader.Number();
    written.month = reader.MonthName();
    written.year = reader.Number();
    // Two-digit years: "07" gives 2007 and "98" gives 1998, while longer years stay as written.
    if (written.year < 50) written.year += 2000;
    else if (written.year < 100) written.year += 1900;

    reader.SkipSeparators();
    written.hour = reader.Number();
    // Minute and second are read only after a colon, which Number's separator skip steps over;
    // "9:05" leaves second 0.
    if (reader.Peek() == L':') {
        written.minute = reader.Number();
        if (reader.Peek() == L':') written.second = reader.Number();
    }

    std::int32_t sign = 1;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    reader.SkipSeparators();
    if (!reader.AtEnd()) {
        // A sign starts a numeric zone: "-0430" gives sign -1, hours 4, minutes 30 and offset
        // -270. Anything else is read as one zone word.
        if (reader.Peek() == L'+' || reader.Peek() == L'-') {
            sign = reader.Peek() == L'-' ? -1 : 1;
            reader.Advance();
            reader.ZoneDigits(hours, minutes);
        } else {
            hours = ZoneWordHours(reader.Word());
        }
    }
    reader.SkipSeparators();
    if (!reader.AtEnd()) written.zone = reader.Rest();
    // Minutes east of UTC: "EST" gives -5 hours, so -300.
    written.offset = static_cast<std::int16_t>(sign * (60 * hours + minutes));

    result.utc = ToUniversalTime(written);
    result.local = ToLocalTime(written);
    return result;
}

DateTime ToUniversalTime(const DateTime& value) {
    DateTime result;
    // Local time minus the offset gives UTC: 10:00 at offset +90 becomes 08:30, and the date
    // changes when midnight is crossed.
    SetFields(result, MakePtime(value) - pt::minutes(value.offset));
    result.zone = L"(UTC)";
    result.offset = 0;
    return result;
}

DateTime ToLocalTime(const DateTime& value) {
    DateTime result = ToUniversalTime(value);
    static const pt::ptime epoch(greg::date(1970, 1, 1));
    // Seconds since the Unix epoch make the time_t that localtime_r takes.
    const std::time_t instant = static_cast<std::time_t>((result.ToPtime() - epoch).total_seconds());
    std::tm local{};
    // The zone's rule for that instant, so a summer date gets the summer offset.
    if (!localtime_r(&instant, &local)) throw Exception(static_cast<std::uint32_t>(errno), kLineLocalTime, kDateTimeSource);
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    // tm_gmtoff is in seconds east of UTC, so 3600 becomes 60.
    result.offset = static_cast<std::int16_t>(local.tm_gmtoff / 60);
    // A null tm_zone leaves the zone text empty; otherwise its abbreviation goes in parentheses.
    result.zone = local.tm_zone ? L"(" + ToWide(local.tm_zone) + L")" : std::wstring();
    return result;
}

DateTime GetCurrentDateTime() {
    DateTime result;
    SetFields(result, pt::second_clock::universal_time());
    return result;
}

EmailDate GetCurrentEmailDate() {
    EmailDate result;
    result.utc = GetCurrentDateTime();
    result.local = ToLocalTime(result.utc);
    // The current moment has no header, so its written form is the local one.
    result.written = result.local;
    return result;
}
