#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// One point in time in one zone. local time = UTC + offset.
struct DateTime {
    std::int32_t year = 0;
    std::int32_t month = 0;  // 1 to 12
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::wstring zone;        // comment after the zone in the header, such as "(CET)", or "(UTC)"
    std::int16_t offset = 0;  // minutes east of UTC

    // The six fields alone, the offset not applied. Throws Boost's date errors for fields that
    // are no calendar date.
    boost::posix_time::ptime ToPtime() const;
};

// One instant as written in a message, in local time and in UTC; the selector picks the form
// that the date filters use.
struct EmailDate {
    enum : std::uint32_t { kWritten = 0, kLocal = 1, kUtc = 2 };

    std::uint32_t selector = kWritten;  // any value other than 0 and 1 selects UTC
    DateTime written;
    DateTime local;
    DateTime utc;

    const DateTime& Get() const;
};

// Reads the text of a Date header step by step.
class DateHeaderReader {
public:
    explicit DateHeaderReader(std::wstring text);
    DateHeaderReader(const DateHeaderReader&) = delete;
    DateHeaderReader& operator=(const DateHeaderReader&) = delete;

    bool AtEnd() const { return position_ >= text_.size(); }
    // The character at the read position; 0 at the end.
    wchar_t Peek() const { return AtEnd() ? L'\0' : text_[position_]; }
    void Advance() {
        if (!AtEnd()) ++position_;
    }

    void SkipSeparators();
    // A run of digits after separators, as a 16-bit unsigned number; an empty run or a value
    // above 65535 throws boost::bad_lexical_cast.
    std::uint16_t Number();
    // The characters up to the next blank or the end.
    std::wstring Word();
    void SkipDayName();
    // Month 1 to 12; throws "Error parsing email date" at the end of the text or for a name it
    // does not know.
    std::int32_t MonthName();
    // Hours and minutes of a numeric zone; each missing pair stays 0.
    void ZoneDigits(std::int32_t& hours, std::int32_t& minutes);
    // The rest of the text without white space at both ends.
    std::wstring Rest();

private:
    std::wstring text_;
    std::size_t position_ = 0;
};

// The written form from the header text, with the local and UTC forms; selector 0.
EmailDate ParseEmailDate(DateHeaderReader& reader);
// The current moment in local time (also the written form) and in UTC; selector 0.
EmailDate GetCurrentEmailDate();
// The current moment in UTC; zone text empty, offset 0.
DateTime GetCurrentDateTime();
// The same instant in UTC: zone text "(UTC)", offset 0.
DateTime ToUniversalTime(const DateTime& value);
// The same instant in the machine's local time, with the daylight-saving rule of that instant;
// offset and zone text are the local zone's.
DateTime ToLocalTime(const DateTime& value);
