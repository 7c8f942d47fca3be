/*
 * Tests the string helpers of base/Strings.h: conversions between wide text and UTF-8,
 * Windows-1252, Latin-1 and UTF-16LE, then case folding, trimming, erasing, HTML escaping, comma
 * lists, colour parsing and hex digits. Most tests loop over a table of inputs and literal
 * expected outputs, streaming the input into the failure message so a failing case names itself.
 */
#include "base/Strings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::string_literals;

namespace {

TEST(Strings, Utf8RoundTripsEveryPlane) {
    // Holds characters of one, two, three and four UTF-8 bytes, the last outside the BMP; the
    // default code page must give the same result as CP_UTF8 in both directions.
    const std::wstring text = L"a\u00E9\u20AC\U0001F600z";
    const std::string utf8 = ToNarrow(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(ToWide(utf8), text);
    EXPECT_EQ(ToWide(utf8, CP_UTF8), text);
    EXPECT_EQ(ToNarrow(text, CP_UTF8), utf8);
}

TEST(Strings, InvalidUtf8BecomesOneReplacementPerBrokenSequence) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    // Bytes that can never start a sequence, or a lead whose next byte is out of range, each give
    // one U+FFFD, while a valid lead cut short by too few continuation bytes gives a single one
    // for the whole prefix.
    const Case cases[] = {
        {"a\x80z", L"a\uFFFDz"},                     // stray continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},               // overlong slash
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},     // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", L"\uFFFD"},                     // truncated at the end
        {"\xE2\x82x", L"\uFFFDx"},                   // truncated in the middle
        {"\xF0\x9F\x98", L"\uFFFD"},
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToWide(c.bytes), c.wide) << c.bytes;
        // The validator must reject every case the decoder repairs, so the two agree on what is
        // broken.
        EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.bytes;
    }
    EXPECT_TRUE(IsValidUtf8("plain \xEF\xBF\xBD \xF0\x9F\x98\x80"));
    EXPECT_TRUE(IsValidUtf8(""));
}

TEST(Strings, ConversionStopsAtTheFirstZero) {
    // The "s literals keep the embedded zero inside the string, so the conversion itself, not the
    // literal, must stop there.
    EXPECT_EQ(ToWide("ab\0cd"s), L"ab");
    EXPECT_EQ(ToNarrow(L"ab\0cd"s), "ab");
    EXPECT_EQ(ToNarrow(L"ab\0cd"s, CP_WINDOWS1252), "ab");
    EXPECT_EQ(ToNarrow(L""), "");
    EXPECT_EQ(ToWide(""), L"");
}

TEST(Strings, LoneSurrogatesInWideTextBecomeReplacements) {
    EXPECT_EQ(ToNarrow(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0xDC00)}), "\xEF\xBF\xBD");
    // A pair stored in two elements is one character.
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    // Windows-1252 has no U+FFFD, so the lone surrogate falls back to '?', the same fallback used
    // for other unmappable characters.
    EXPECT_EQ(ToNarrow(std::wstring{wchar_t(0xD800)}, CP_WINDOWS1252), "?");
}

TEST(Strings, Windows1252MapsTheC1RangeToItsPrintableCharacters) {
    std::string high;
    // The bytes 0x80..0x9F go in order, so wide[i] is the character for byte 0x80 + i; wide[0x13]
    // is byte 0x93.
    for (int b = 0x80; b <= 0x9F; ++b) high += static_cast<char>(b);
    const std::wstring wide = ToWide(high, CP_WINDOWS1252);
    ASSERT_EQ(wide.size(), 32u);
    EXPECT_EQ(wide[0x00], L'\u20AC');  // euro sign
    EXPECT_EQ(wide[0x01], L'\u0081');  // undefined: kept as the control
    EXPECT_EQ(wide[0x05], L'\u2026');  // ellipsis
    EXPECT_EQ(wide[0x13], L'\u201C');  // left double quote
    EXPECT_EQ(wide[0x1F], L'\u0178');
    EXPECT_EQ(ToNarrow(wide, CP_WINDOWS1252), high);  // every byte comes back

    EXPECT_EQ(ToWide("\xE9t\xE9", CP_WINDOWS1252), L"\u00E9t\u00E9");
    EXPECT_EQ(ToNarrow(L"\u20AC \u0100", CP_WINDOWS1252), "\x80 ?");
}

TEST(Strings, Latin1IsByteForByte) {
    EXPECT_EQ(ToWide("\x80\x9F\xFF", CP_LATIN1), L"\u0080\u009F\u00FF");
    EXPECT_EQ(ToNarrow(L"\u0080\u00FF\u20AC", CP_LATIN1), "\x80\xFF?");
}

TEST(Strings, Utf16LEKeepsPairsWholeAtTheLimit) {
    const std::wstring text = L"a\U0001F600b";
    // Two bytes per UTF-16 unit, low byte first; the emoji becomes the pair D83D DE00, written as
    // 3D D8 00 DE.
    EXPECT_EQ(EncodeUtf16LE(text), "a\0\x3D\xD8\x00\xDE" "b\0"s);
    // The limit counts units: "a" is unit 1, the pair units 2 and 3, "b" unit 4, so a limit of 3
    // fits "a" and the pair, while 2 would split the pair and stops after "a".
    EXPECT_EQ(EncodeUtf16LE(text, 2), "a\0"s);  // the pair would need units 2 and 3
    EXPECT_EQ(EncodeUtf16LE(text, 3), "a\0\x3D\xD8\x00\xDE"s);
    EXPECT_EQ(EncodeUtf16LE(text, 0), "");
    EXPECT_EQ(EncodeUtf16LE(L"abc", 2), "a\0b\0"s);  // the limit inside a run of ASCII
    // A lone surrogate is written as it stands here, unlike ToNarrow, which replaces it.
    EXPECT_EQ(EncodeUtf16LE(std::wstring{wchar_t(0xDFFF)}), "\xFD\xFF"s);

    EXPECT_EQ(DecodeUtf16LE(EncodeUtf16LE(text)), text);
    EXPECT_EQ(DecodeUtf16LE("x\0\0\0y\0"s), L"x");                       // stops at zero
    EXPECT_EQ(DecodeUtf16LE("\x3D\xD8z\0"s), L"\uFFFDz");                // lone high surrogate
    EXPECT_EQ(DecodeUtf16LE("\x00\xDEz\0"s), L"\uFFFDz");                // lone low surrogate
    EXPECT_EQ(DecodeUtf16LE("\x3D\xD8"s), L"\uFFFD");                    // high at the end
}

// Lowering touches ASCII A-Z only; Trim strips space, tab, CR and LF, while TrimWhiteSpace also
// strips \v and \f but not a non-breaking space or \x1C.
TEST(Strings, CaseAndTrimTouchOnlyTheirCharacters) {
    EXPECT_EQ(ToLower(L"AbZ\u00C9["), L"abz\u00C9[");
    EXPECT_EQ(ToLowerNarrow("AbZ\xC3\x89@"), "abz\xC3\x89@");
    EXPECT_EQ(Trim(L"\t x \r\n"), L"x");
    EXPECT_EQ(Trim(L" \t\r\n"), L"");
    EXPECT_EQ(Trim(L"a b"), L"a b");
    EXPECT_EQ(Trim(L"\vx"), L"\vx");
    EXPECT_EQ(TrimWhiteSpace(L"\v\f \t\r\nx y\f"), L"x y");
    EXPECT_EQ(TrimWhiteSpace(L"\v\f"), L"");
    EXPECT_EQ(TrimWhiteSpace(L"\u00A0x\x1C"), L"\u00A0x\x1C");
}

TEST(Strings, EraseAllRemovesOccurrencesFromTheLeftWithoutOverlap) {
    struct Case {
        std::wstring text, pattern, result;
    };
    // Matching resumes after each erased match, so overlaps are not both taken: in "ababa" the
    // "aba" at 0 is erased and the one at 2 goes with it, leaving "ba".
    const Case cases[] = {
        {L"aaa", L"aa", L"a"},
        {L"aaaa", L"aa", L""},
        {L"abababab", L"abab", L""},
        {L"ababa", L"aba", L"ba"},
        {L"aabaabaab", L"aabaab", L"aab"},
        {L"xaab", L"aab", L"x"},
        {L"<a@b><a@b>a@b", L"<a@b>", L"a@b"},
        {L"abc", L"", L"abc"},
        {L"ab", L"abc", L"ab"},
        {L"", L"a", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EraseAll(c.text, c.pattern), c.result) << ToNarrow(c.text) << " - " << ToNarrow(c.pattern);
    }
}

TEST(Strings, TextToHtmlEscapes) {
    // A space after a line break becomes &nbsp; only when asked; CR LF gives one <br>, and the
    // single quote is never escaped.
    EXPECT_EQ(TextToHtml(L"a<b\r\n c", true), L"a&lt;b<br>&nbsp;c");
    EXPECT_EQ(TextToHtml(L"a<b\r\n c", false), L"a&lt;b<br> c");
    EXPECT_EQ(TextToHtml(L"\"&>'", false), L"&quot;&amp;&gt;'");
}

TEST(Strings, CommaSeparatedListDropsEmptyPieces) {
    const CommaSeparatedList faces(L" Arial, Helvetica ,,sans-serif,");
    ASSERT_EQ(faces.GetCount(), 3u);
    EXPECT_EQ(faces.GetItem(0), L"Arial");
    EXPECT_EQ(faces.GetItem(1), L"Helvetica");
    EXPECT_EQ(faces.GetItem(2), L"sans-serif");
    EXPECT_THROW(faces.GetItem(3), std::out_of_range);
    EXPECT_EQ(CommaSeparatedList(L"").GetCount(), 0u);
    EXPECT_EQ(CommaSeparatedList(L" , ").GetCount(), 0u);
    EXPECT_EQ(CommaSeparatedList(L"\tx").GetItem(0), L"\tx");  // spaces only are trimmed
}

TEST(Strings, ColourReadsHexAndNames) {
    struct Case {
        const wchar_t* text;
        COLORREF value;
    };
    // Red sits in the low byte, so #FF8000 reads as 0x000080FF; non-hex digits after '#' count as
    // 0, names ignore case and leading space, and other lengths give 0.
    const Case cases[] = {
        {L"#FF8000", 0x000080FF}, {L"ff8000", 0x000080FF}, {L"#GG8000", 0x00008000},
        {L"ff80", 0},             {L"Green", 0x00008000},  {L"GREEN", 0x00008000},
        {L"LIME", 0x0000FF00},    {L" red", 0x000000FF},   {L"pink", 0x00CBC0FF},
        {L"grey", 0x00808080},    {L"gg8000", 0},          {L"", 0},
        {L"#12345", 0},           {L"white", 0x00FFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(Colour(c.text).GetValue(), c.value) << c.text;
    EXPECT_EQ(Colour().GetValue(), 0u);
}

// What mail writes: short hexadecimal forms, CSS names, white space around; the rest is no colour.
TEST(Strings, ReadColourValueTakesWhatMailWrites) {
    struct Case {
        const wchar_t* text;
        std::optional<COLORREF> value;
    };
    // Failure is nullopt instead of 0; three-digit forms need the '#' and double each digit, so
    // #F80 is FF8800, 0x000088FF.
    const Case cases[] = {
        {L"#fff", 0x00FFFFFF},     {L"#F80", 0x000088FF},       {L"lightgrey", 0x00D3D3D3},
        {L"LightGray", 0x00D3D3D3}, {L"orange", 0x0000A5FF},     {L" white\t", 0x00FFFFFF},
        {L"rebeccapurple", 0x00993366}, {L"#1F497D ", 0x007D491F}, {L"#GG8000", 0x00008000},
        {L"transparent", std::nullopt}, {L"#ffff", std::nullopt}, {L"#ggg", std::nullopt},
        {L"fff", std::nullopt},    {L"", std::nullopt},         {L"  ", std::nullopt},
        {L"rgb(1,2,3)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadColourValue(c.text), c.value) << c.text;
    EXPECT_EQ(Colour(L"transparent").GetValue(), 0u) << "a font colour that does not read stays black";
}

TEST(Strings, HexHelpers) {
    // HexDigitValue maps a non-hex character to 0, while ReadHexDigit reports it as nullopt;
    // IsHexText is true for the empty string.
    EXPECT_EQ(HexDigitValue(L'0'), 0u);
    EXPECT_EQ(HexDigitValue(L'9'), 9u);
    EXPECT_EQ(HexDigitValue(L'a'), 10u);
    EXPECT_EQ(HexDigitValue(L'F'), 15u);
    EXPECT_EQ(HexDigitValue(L'g'), 0u);
    EXPECT_EQ(ReadHexDigit(L'c'), 12u);
    EXPECT_EQ(ReadHexDigit(L'g'), std::nullopt);
    EXPECT_EQ(ReadHexDigit(L'/'), std::nullopt);
    EXPECT_TRUE(IsHexText(L""));
    EXPECT_TRUE(IsHexText(L"09afAF"));
    EXPECT_FALSE(IsHexText(L"0x1"));
}

}  // namespace
